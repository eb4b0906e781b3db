#pragma once

#include "platform/CharacterFilter.h"
#include "platform/DisplayNode.h"
#include "platform/TextFormat.h"

class PointerEvent;
class QGraphicsTextItem;

// An editable text box, one line unless made multi-line, with its top-left corner at the node's origin.
// A press gives it the keyboard focus. Raises DisplayEvent CHANGE after each edit the user makes (not
// after setText), FOCUS_IN and FOCUS_OUT; all three bubble. The restrict pattern and the character
// limit hold for what the user types or pastes, not for setText.
class InputField : public DisplayNode {
    Q_OBJECT
public:
    explicit InputField(DisplayNode* parent = nullptr);
    ~InputField() override;

    void setText(const QString& text);
    // Markup of the app's HTML subset; the field keeps the text it shows.
    void setHtmlText(const QString& html);
    // The text, lines separated by "\n".
    QString text() const;

    void setDefaultFormat(const TextFormat& format);
    const TextFormat& defaultFormat() const { return m_format; }
    void setMultiline(bool multiline);
    bool multiline() const { return m_multiline; }
    // See CharacterFilter; a null pattern allows everything.
    void setRestrict(const QString& pattern);
    // 0: no limit.
    void setMaxChars(int maxChars) { m_maxChars = qMax(0, maxChars); }
    int maxChars() const { return m_maxChars; }

    void setFixedWidth(qreal width);
    void setFixedHeight(qreal height);
    qreal fieldWidth() const { return m_box.width(); }
    qreal fieldHeight() const { return m_box.height(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void onPress(PointerEvent& event);
    void onUserEdit(const QString& before);
    QString acceptedPart(const QString& inserted) const;
    void applyFormat();
    void placeText();

    QGraphicsTextItem* m_editor;
    TextFormat m_format;
    CharacterFilter m_filter;
    int m_maxChars = 0;
    bool m_multiline = false;
    QSizeF m_box{100, 100};
};

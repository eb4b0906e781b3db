#pragma once

#include <QFont>
#include <QTextLayout>
#include <QTextOption>

class QPainter;

// Text in one format, laid out in lines as a text document with no margins lays out its only paragraph
// and drawn as the document draws it, with no document: the same breaks, line positions and sizes.
class SimpleTextLayout {
public:
    // Whether the text can be laid out here: no tabs, line or paragraph breaks, nor other controls.
    static bool canLayOut(const QString& text);

    void setText(const QString& text);
    QString text() const { return m_layout.text(); }
    void setFont(const QFont& font);
    void setOption(const QTextOption& option);

    // Lays the text out at the width given; at a negative one each line is as long as its text.
    void layOut(qreal width);
    // The width it was laid out at; NaN before any layout.
    qreal width() const { return m_width; }
    // The widest line's width.
    qreal idealWidth() const { return m_idealWidth; }
    qreal height() const { return m_height; }
    const QTextLayout& layout() const { return m_layout; }

    void draw(QPainter* painter, const QColor& color) const;

private:
    Qt::LayoutDirection direction() const;

    QTextLayout m_layout;
    QTextOption m_option;
    qreal m_width = qQNaN();
    qreal m_idealWidth = 0;
    qreal m_height = 0;
};

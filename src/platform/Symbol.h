#pragma once

#include "platform/DisplayNode.h"

#include <QHash>
#include <QList>
#include <QSizeF>

class InputField;
class SymbolDefinition;
class TextField;

// A piece of art made from the art folder by name (see SymbolLibrary and data/README.md): drawings,
// text fields, input fields and nested symbols, the named ones reachable by name, and numbered frames
// from 1. Asking for something that is not there logs a clear error and gives an empty stand-in,
// never null.
class Symbol : public DisplayNode {
    Q_OBJECT
public:
    // An unknown name gives an empty symbol.
    static Symbol* create(const QString& name, DisplayNode* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    // The size the art was drawn for, in design units.
    QSizeF designSize() const { return m_designSize; }

    bool hasChild(const QString& name) const { return m_named.contains(name); }
    DisplayNode* child(const QString& name) const;
    TextField* textField(const QString& name) const;
    InputField* inputField(const QString& name) const;
    Symbol* symbol(const QString& name) const;

    int currentFrame() const { return m_currentFrame; }
    int totalFrames() const { return m_totalFrames; }
    // Shows the frame (kept within 1 and the last frame); a frame without a drawing of its own shows
    // the drawing of the nearest frame before it.
    void gotoAndStop(int frame);
    // Starts making the bitmaps of its art on workers for where it stands in the window now, so that its
    // first paint there only shows them.
    void drawAhead();

private:
    Symbol(const QString& name, DisplayNode* parent);
    void build(const SymbolDefinition& definition);
    template <typename Node> Node* named(const QString& name, const char* kind) const;

    QString m_symbolName;
    QSizeF m_designSize;
    QHash<QString, DisplayNode*> m_named;
    QList<QPair<int, DisplayNode*>> m_frames;
    int m_currentFrame = 1;
    int m_totalFrames = 1;
    mutable QHash<QString, DisplayNode*> m_standIns;
};

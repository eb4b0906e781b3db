#include "platform/Symbol.h"

#include "platform/ArtDrawing.h"
#include "platform/InputField.h"
#include "platform/PlatformLogging.h"
#include "platform/SymbolDefinition.h"
#include "platform/SymbolLibrary.h"
#include "platform/TextField.h"

#include <QDebug>

namespace {
// The symbols being made, outermost first, so a symbol that contains itself is caught.
QStringList& symbolsInTheMaking() {
    static QStringList names;
    return names;
}

void logError(const QString& text) {
    qCInfo(lcPlatform).noquote() << QStringLiteral("SYMBOL ERROR: ") + text;
}
} // namespace

Symbol::Symbol(const QString& name, DisplayNode* parent) : DisplayNode(parent), m_symbolName(name) {}

Symbol* Symbol::create(const QString& name, DisplayNode* parent) {
    auto* symbol = new Symbol(name, parent);
    // The list holds the names whose build() is still running, so loops over several symbols are
    // caught too: A holding B holding A logs "A > B > A", and the inner A stays without children.
    // Using a symbol twice side by side is fine, since its name is taken off after each build.
    if (symbolsInTheMaking().contains(name)) {
        logError(QStringLiteral("symbol \"%1\" contains itself (%2); the inner one is left empty")
                     .arg(name, (symbolsInTheMaking() + QStringList{name}).join(QStringLiteral(" > "))));
        return symbol;
    }
    if (const auto definition = SymbolLibrary::definition(name)) {
        symbolsInTheMaking().append(name);
        symbol->build(*definition);
        symbolsInTheMaking().removeLast();
    }
    return symbol;
}

void Symbol::build(const SymbolDefinition& definition) {
    using Kind = SymbolDefinition::Part::Kind;
    m_designSize = definition.designSize;
    m_totalFrames = definition.totalFrames;
    for (const SymbolDefinition::Part& part : definition.parts) {
        DisplayNode* node = nullptr;
        switch (part.kind) {
        case Kind::Drawing:
        case Kind::Frame:
            node = new ArtDrawing(definition.renderer, definition.source, part.element, part.rect.size(),
                                  this, part.plainFill);
            break;
        case Kind::Text: {
            auto* field = new TextField(part.format, part.wordWrap, this);
            const TextField::Batch batch(field);
            field->setPos(part.rect.topLeft());
            field->setFixedWidth(part.rect.width());
            field->setFixedHeight(part.rect.height());
            field->setAutoSize(part.autoSize);
            if (!part.text.isEmpty())
                field->setHtmlText(part.text);
            node = field;
            break;
        }
        case Kind::Input: {
            auto* field = new InputField(this);
            field->setFixedWidth(part.rect.width());
            field->setFixedHeight(part.rect.height());
            field->setDefaultFormat(part.format);
            field->setMultiline(part.multiline);
            node = field;
            break;
        }
        case Kind::Symbol: {
            Symbol* nested = create(part.symbol, this);
            const QSizeF size = nested->designSize();
            if (!size.isEmpty()) {
                // The nested art is stretched to its placeholder, each axis by itself: art
                // designed 100 by 50 in a rectangle of 200 by 50 gets the scales 2 and 1. A symbol
                // left empty has no design size to divide by and keeps its scale.
                nested->setScaleX(part.rect.width() / size.width());
                nested->setScaleY(part.rect.height() / size.height());
            }
            node = nested;
            break;
        }
        }
        // Text fields took their position above, inside the batch and before their size and text.
        if (part.kind != Kind::Text)
            node->setPos(part.rect.topLeft());
        // Frames stay out of m_named, so child("frame2") does not find one. If two parts share a
        // name, the later one answers to it.
        if (part.kind == Kind::Frame)
            m_frames.append({part.frame, node});
        else if (!part.name.isEmpty())
            m_named.insert(part.name, node);
        node->setName(part.name);
    }
    gotoAndStop(1);
}

DisplayNode* Symbol::child(const QString& name) const {
    return named<DisplayNode>(name, "child");
}
TextField* Symbol::textField(const QString& name) const {
    return named<TextField>(name, "text field");
}
InputField* Symbol::inputField(const QString& name) const {
    return named<InputField>(name, "input field");
}
Symbol* Symbol::symbol(const QString& name) const {
    return named<Symbol>(name, "nested symbol");
}

template <typename Node> Node* Symbol::named(const QString& name, const char* kind) const {
    // An absent name gives null, and the cast then fails just as for a child of another type;
    // found tells the two cases apart for the message.
    DisplayNode* found = m_named.value(name);
    if (auto* node = qobject_cast<Node*>(found))
        return node;
    logError(found ? QStringLiteral("child \"%1\" of symbol \"%2\" is no %3").arg(name, m_symbolName, kind)
                   : QStringLiteral("symbol \"%1\" has no %2 \"%3\"").arg(m_symbolName, kind, name));
    const QString key = QString::fromLatin1(kind) + u'/' + name;
    if (auto* standIn = qobject_cast<Node*>(m_standIns.value(key)))
        return standIn;
    Node* standIn = nullptr;
    if constexpr (std::is_same_v<Node, Symbol>)
        standIn = new Symbol(name, nullptr);
    else
        standIn = new Node(nullptr);
    standIn->setName(name);
    // Owned by the symbol, though no part of it.
    standIn->setParent(const_cast<Symbol*>(this));
    m_standIns.insert(key, standIn);
    return standIn;
}

void Symbol::drawAhead() {
    for (int i = 0; i < numChildren(); ++i) {
        if (auto* drawing = qobject_cast<ArtDrawing*>(childAt(i)))
            drawing->drawAhead();
        else if (auto* nested = qobject_cast<Symbol*>(childAt(i)))
            nested->drawAhead();
    }
}

void Symbol::gotoAndStop(int frame) {
    m_currentFrame = qBound(1, frame, m_totalFrames);
    // Finds the highest frame number not above the current one: with drawings for frames 1 and 5,
    // frame 3 shows drawing 1. If the first drawing comes later than the current frame, shown
    // stays 0, a number no frame has, and all of them are hidden.
    int shown = 0;
    for (const auto& [number, node] : m_frames)
        if (number <= m_currentFrame)
            shown = qMax(shown, number);
    for (const auto& [number, node] : m_frames)
        node->setVisible(number == shown);
}

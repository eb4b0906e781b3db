/*
 * Reads an SVG file into the list of parts a symbol is built from, together with a renderer that
 * can draw each part by its element id. SvgPartReader walks the document first and edits it on the
 * way: it removes misplaced placeholders, wraps unnamed elements in groups with made-up ids and
 * strips the styling of placeholders. Only then does SymbolDefinition::read() serialize the
 * document, load it into the renderer and measure the parts. Trouble that makes the file unusable
 * ends in an error and null; smaller trouble adds a warning and reading goes on.
 */
#include "platform/SymbolDefinition.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {
const QString SVG_NS = QStringLiteral("http://www.w3.org/2000/svg");
const QString INKSCAPE_NS = QStringLiteral("http://www.inkscape.org/namespaces/inkscape");
const QString FIELD = QStringLiteral("data-field");
const QString NESTED = QStringLiteral("data-symbol");

QString warningOf(const QString& symbol, const QString& text) {
    return QStringLiteral("symbol \"%1\": %2").arg(symbol, text);
}

bool isLayer(const QDomElement& element) {
    return element.localName() == u"g" &&
           element.attributeNS(INKSCAPE_NS, QStringLiteral("groupmode")) == u"layer";
}

// Knows both ways of hiding, the display attribute and a display entry in the style. Only layers
// are tested with it.
bool isHidden(const QDomElement& element) {
    static const QRegularExpression hidden(QStringLiteral("display\\s*:\\s*none"));
    return element.attribute(QStringLiteral("display")) == u"none" ||
           hidden.match(element.attribute(QStringLiteral("style"))).hasMatch();
}

// Elements of other namespaces, such as an editor's own settings, count as definitions too, so
// they never become parts.
bool isDefinitionOnly(const QDomElement& element) {
    static const QStringList names = {"defs", "metadata", "title", "desc", "style", "script"};
    return element.namespaceURI() != SVG_NS || names.contains(element.localName());
}

bool isPlaceholder(const QDomElement& element) {
    return element.hasAttribute(FIELD) || element.hasAttribute(NESTED);
}

// The colour of a drawing that is a single untransformed rectangle with a solid opaque fill and nothing
// else (no stroke, corners, opacity or style); invalid for any other drawing.
QColor plainFillOf(const QDomElement& drawing) {
    QDomElement rect = drawing;
    // A group passes only if its id is its sole attribute and it has one child element. Any
    // further attribute, such as an opacity or a transform, could change how the rectangle looks.
    if (drawing.localName() == u"g") {
        rect = drawing.firstChildElement();
        if (drawing.attributes().count() != 1 || !rect.nextSiblingElement().isNull())
            return {};
    }
    // A list of what is allowed rather than of what is forbidden: an attribute not foreseen here,
    // such as rx or stroke, makes the drawing count as not plain.
    static const QStringList allowed = {"id", "x", "y", "width", "height", "fill"};
    if (rect.localName() != u"rect" || rect.namespaceURI() != SVG_NS || rect.hasChildNodes())
        return {};
    const QDomNamedNodeMap attributes = rect.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        if (!allowed.contains(attributes.item(i).nodeName()))
            return {};
    // A transform on any element above could turn or move the rectangle, so the whole chain up to
    // the root is searched. The drawing must therefore already hang in the document when this is
    // called.
    for (QDomNode above = drawing.parentNode(); above.isElement(); above = above.parentNode())
        if (above.toElement().hasAttribute(QStringLiteral("transform")))
            return {};
    // Only the six-digit form is accepted: "#102030" gives a colour, while "red", "#123", a
    // gradient reference or a missing fill gives an invalid one.
    static const QRegularExpression hexColour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const QString fill = rect.attribute(QStringLiteral("fill"));
    return hexColour.match(fill).hasMatch() ? QColor(fill) : QColor();
}

// Reads the parts of an SVG file and prepares its document for drawing part by part.
class SvgPartReader {
public:
    // The document and the warnings are held by reference: the caller sees the edits and the
    // messages, and both must outlive the reader.
    SvgPartReader(const QString& symbol, QDomDocument& document, QStringList& warnings)
        : m_symbol(symbol), m_document(document), m_warnings(warnings) {}

    QList<SymbolDefinition::Part> read() {
        const QDomElement root = m_document.documentElement();
        // Comes before the parts are read, so a misplaced placeholder is gone from the document
        // and is not drawn as part of the group around it.
        dropNestedPlaceholders(root);
        readContainer(root);
        return m_parts;
    }

private:
    void warn(const QString& text) const { m_warnings << warningOf(m_symbol, text); }

    // Fields and nested symbols only count at the top of the drawing or of a layer.
    void dropNestedPlaceholders(QDomElement container) {
        const bool top = container == m_document.documentElement() || isLayer(container);
        for (QDomElement element = container.firstChildElement(); !element.isNull();) {
            // Taken before the element may be removed, since a removed element no longer has a
            // next sibling.
            QDomElement next = element.nextSiblingElement();
            if (!top && isPlaceholder(element)) {
                warn(QStringLiteral("\"%1\" is inside a group, so it is no child; it is left out")
                         .arg(element.attribute(QStringLiteral("id"))));
                container.removeChild(element);
            } else {
                dropNestedPlaceholders(element);
            }
            element = next;
        }
    }

    void readContainer(const QDomElement& container) {
        // Collects a run of unnamed elements until a named element, a placeholder, a layer or the
        // end closes it. Closing the run before the next part is read keeps the parts in document
        // order, which is the order they are stacked in: unnamed a and b, then named c, then
        // unnamed d give the three drawings a with b, c, and d.
        QList<QDomElement> unnamed;
        for (QDomElement element = container.firstChildElement(); !element.isNull();) {
            const QDomElement next = element.nextSiblingElement();
            if (!isDefinitionOnly(element)) {
                const QString id = element.attribute(QStringLiteral("id"));
                if (id.isEmpty() && !isPlaceholder(element) && !isLayer(element)) {
                    unnamed << element;
                } else {
                    groupUnnamed(unnamed);
                    readElement(element, id);
                }
            }
            element = next;
        }
        // The last run has no element after it to close it.
        groupUnnamed(unnamed);
    }

    void readElement(QDomElement& element, const QString& id) {
        static const QRegularExpression framePattern(QStringLiteral("^frame(\\d+)$"));
        // A layer is no part itself: its contents join the same flat list, and a hidden layer adds
        // nothing to it. This test comes first, so a layer's id is not used as a name.
        if (isLayer(element)) {
            if (!isHidden(element))
                readContainer(element);
        } else if (element.hasAttribute(FIELD)) {
            readField(element, id);
        } else if (element.hasAttribute(NESTED)) {
            SymbolDefinition::Part part = placeholderPart(element, id, SymbolDefinition::Part::Kind::Symbol);
            part.symbol = element.attribute(NESTED);
            // "frame12" becomes frame 12. "frame0", or a number too large for an int, for which
            // toInt() gives 0, falls through and becomes an ordinary drawing of that name.
            m_parts << part;
        } else if (const auto frame = framePattern.match(id);
                   frame.hasMatch() && frame.captured(1).toInt() > 0) {
            m_parts << drawingPart(id, id, SymbolDefinition::Part::Kind::Frame, frame.captured(1).toInt());
        } else {
            m_parts << drawingPart(id, id, SymbolDefinition::Part::Kind::Drawing);
            m_parts.last().plainFill = plainFillOf(element);
        }
    }

    // Drawing elements without a name, one after another, become one drawing.
    void groupUnnamed(QList<QDomElement>& unnamed) {
        if (unnamed.isEmpty())
            return;
        // The counter runs on through all layers, so two groups never get the same made-up id. The
        // renderer needs the id to find the group, while the part's name stays empty because
        // nobody asks for it.
        const QString id = QStringLiteral("__unnamed%1").arg(++m_unnamedCount);
        QDomElement group = m_document.createElementNS(SVG_NS, QStringLiteral("g"));
        group.setAttribute(QStringLiteral("id"), id);
        // The group takes the place of the first element before the elements move into it, so the
        // stacking among the siblings stays the same. appendChild() takes each element out of its
        // old parent by itself.
        unnamed.first().parentNode().insertBefore(group, unnamed.first());
        for (QDomElement& element : unnamed)
            group.appendChild(element);
        unnamed.clear();
        m_parts << drawingPart({}, id, SymbolDefinition::Part::Kind::Drawing);
        // Must follow the insertion above, as plainFillOf() looks at the parents of the group.
        m_parts.last().plainFill = plainFillOf(group);
    }

    static SymbolDefinition::Part drawingPart(const QString& name, const QString& element,
                                              SymbolDefinition::Part::Kind kind, int frame = 0) {
        SymbolDefinition::Part part;
        part.kind = kind;
        part.name = name;
        part.element = element;
        part.frame = frame;
        return part;
    }

    // A placeholder is never drawn; without its stroke its bounds are its geometry.
    SymbolDefinition::Part placeholderPart(QDomElement& element, const QString& id,
                                           SymbolDefinition::Part::Kind kind) {
        // The style goes first because a stroke set there would win over the attribute. A stroke
        // would widen the bounds: a rectangle 100 wide with a stroke of 4 would measure 104.
        element.removeAttribute(QStringLiteral("style"));
        element.setAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
        if (id.isEmpty())
            warn(QStringLiteral("a placeholder (%1) has no id, so nothing can reach it")
                     .arg(element.localName()));
        // Without an id the part has no element to measure either, and SymbolDefinition::read()
        // drops it.
        return drawingPart(id, id, kind);
    }

    void readField(QDomElement& element, const QString& id) {
        const QString type = element.attribute(FIELD);
        const bool input = type == u"input";
        if (!input && type != u"text")
            warn(QStringLiteral("field \"%1\" has data-field=\"%2\"; it is read as \"text\"").arg(id, type));
        SymbolDefinition::Part part = placeholderPart(
            element, id, input ? SymbolDefinition::Part::Kind::Input : SymbolDefinition::Part::Kind::Text);
        TextFormat& format = part.format;
        // The values a TextFormat starts with serve as fallbacks, so a field states only what
        // differs from them.
        format.font = element.attribute(QStringLiteral("data-font"), format.font);
        format.size = qRound(number(element, id, QStringLiteral("data-size"), format.size));
        format.bold = flag(element, id, QStringLiteral("data-bold"));
        if (element.hasAttribute(QStringLiteral("data-color"))) {
            const QColor color(element.attribute(QStringLiteral("data-color")));
            if (color.isValid())
                format.color = color;
            else
                warn(QStringLiteral("field \"%1\" has an unreadable data-color").arg(id));
        }
        static const QHash<QString, Qt::Alignment> aligns = {
            {"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}};
        format.align =
            choice(element, id, QStringLiteral("data-align"), aligns, Qt::Alignment(Qt::AlignLeft));
        static const QHash<QString, TextField::AutoSize> autoSizes = {{"none", TextField::AutoSize::None},
                                                                      {"left", TextField::AutoSize::Left},
                                                                      {"center", TextField::AutoSize::Center},
                                                                      {"right", TextField::AutoSize::Right}};
        part.autoSize =
            choice(element, id, QStringLiteral("data-autosize"), autoSizes, TextField::AutoSize::None);
        part.wordWrap = flag(element, id, QStringLiteral("data-wrap"));
        part.multiline = flag(element, id, QStringLiteral("data-multiline"));
        part.text = element.attribute(QStringLiteral("data-text"));
        m_parts << part;
    }

    // A missing attribute gives the fallback silently; one that is no number, or is zero or
    // negative, gives it with a warning.
    qreal number(const QDomElement& element, const QString& id, const QString& attribute,
                 qreal fallback) const {
        if (!element.hasAttribute(attribute))
            return fallback;
        bool ok = false;
        const qreal value = element.attribute(attribute).toDouble(&ok);
        if (ok && value > 0)
            return value;
        warn(QStringLiteral("field \"%1\" has an unreadable %2").arg(id, attribute));
        return fallback;
    }

    bool flag(const QDomElement& element, const QString& id, const QString& attribute) const {
        static const QHash<QString, bool> values = {{"true", true}, {"false", false}};
        return choice(element, id, attribute, values, false);
    }

    // Looks up an attribute's text in a table of allowed values. The text is lowered first, so
    // "Center" matches "center" and the keys of a table must be in lower case. As in number(),
    // only a value that is present but unknown is warned about.
    template <typename T>
    T choice(const QDomElement& element, const QString& id, const QString& attribute,
             const QHash<QString, T>& values, T fallback) const {
        if (!element.hasAttribute(attribute))
            return fallback;
        const auto value = values.constFind(element.attribute(attribute).toLower());
        if (value != values.cend())
            return *value;
        warn(QStringLiteral("field \"%1\" has %2=\"%3\", which is none of: %4")
                 .arg(id, attribute, element.attribute(attribute), QStringList(values.keys()).join(", ")));
        return fallback;
    }

    QString m_symbol;
    QDomDocument& m_document;
    QStringList& m_warnings;
    QList<SymbolDefinition::Part> m_parts;
    int m_unnamedCount = 0;
};
} // namespace

std::shared_ptr<const SymbolDefinition> SymbolDefinition::read(const QString& name, const QString& path,
                                                               QString& error, QStringList& warnings) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    QDomDocument document;
    QString parseError;
    int line = 0;
    // Namespace processing is switched on here; without it localName() and namespaceURI() would be
    // empty and the checks for SVG elements and layers would fail.
    if (!document.setContent(file.readAll(), true, &parseError, &line)) {
        error = QStringLiteral("not well-formed XML (line %1: %2)").arg(line).arg(parseError);
        return nullptr;
    }
    const QDomElement root = document.documentElement();
    if (root.localName() != u"svg" || root.namespaceURI() != SVG_NS) {
        error = QStringLiteral("not an SVG document");
        return nullptr;
    }
    auto definition = std::make_shared<SymbolDefinition>();
    definition->name = name;
    // Must run before the document is serialized: the renderer has to see the added groups, the
    // removed placeholders and the stripped strokes, or the ids in the parts would not match its
    // elements.
    const QList<Part> parts = SvgPartReader(name, document, warnings).read();
    definition->source = document.toByteArray();
    definition->renderer = std::make_shared<QSvgRenderer>(definition->source);
    // A QObject belongs to the thread that made it. Handing the renderer to the application's
    // thread keeps it from being tied to a worker that may end, if the file is read on one.
    if (const QCoreApplication* app = QCoreApplication::instance())
        definition->renderer->moveToThread(app->thread());
    QSvgRenderer& renderer = *definition->renderer;
    if (!renderer.isValid()) {
        error = QStringLiteral("an SVG that cannot be drawn");
        return nullptr;
    }
    const QRectF viewBox = renderer.viewBoxF();
    definition->designSize = viewBox.size();
    for (Part part : parts) {
        // Only parts that can be found and measured reach the definition, so a frame that cannot
        // be drawn does not raise totalFrames.
        if (part.element.isEmpty())
            continue;
        if (!renderer.elementExists(part.element)) {
            warnings << warningOf(name,
                                  QStringLiteral("\"%1\" is no element that can be drawn").arg(part.element));
            continue;
        }
        // boundsOnElement() leaves out the transforms of the elements above, so they are applied
        // here. A rectangle at x 10 in a layer moved by 30 is thus placed at 40.
        const QRectF bounds =
            renderer.transformForElement(part.element).mapRect(renderer.boundsOnElement(part.element));
        // Moves the origin to the corner of the view box: with a view box starting at (10, 20),
        // bounds at (40, 50) become (30, 30) within the symbol.
        part.rect = bounds.translated(-viewBox.topLeft());
        if (part.kind == Part::Kind::Frame)
            definition->totalFrames = qMax(definition->totalFrames, part.frame);
        definition->parts << part;
    }
    return definition;
}

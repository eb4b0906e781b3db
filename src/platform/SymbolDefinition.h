#pragma once

#include "platform/TextField.h"
#include "platform/TextFormat.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class QSvgRenderer;

// A symbol as read from its SVG file (see data/README.md): its size in design units, the drawing that
// renders its parts, and its parts in drawing order.
class SymbolDefinition {
public:
    struct Part {
        enum class Kind { Drawing, Frame, Text, Input, Symbol };
        Kind kind = Kind::Drawing;
        QString name;    // empty for a drawing that has no name
        QString element; // the SVG element that draws it
        QRectF rect;     // in design units
        int frame = 0;
        TextFormat format;
        TextField::AutoSize autoSize = TextField::AutoSize::None;
        bool wordWrap = false;
        bool multiline = false;
        // A text field's text as drawn, in the HTML subset.
        QString text;
        QString symbol;
        // Valid for a drawing that is one plain rectangle of this colour over its whole box: it is
        // filled, not rasterised.
        QColor plainFill;
    };

    // Null, with the reason in error, when the file cannot be read or is no usable SVG. What of a usable
    // file is left out, and why, is added to warnings. Logs nothing, so it can run on any thread; the
    // drawing belongs to the application's thread.
    static std::shared_ptr<const SymbolDefinition> read(const QString& name, const QString& path,
                                                        QString& error, QStringList& warnings);

    QString name;
    QSizeF designSize;
    std::shared_ptr<QSvgRenderer> renderer;
    // The SVG the renderer draws, for a renderer of another thread's own.
    QByteArray source;
    QList<Part> parts;
    int totalFrames = 1;
};

#pragma once

#include "platform/FontLibrary.h"

#include <QColor>
#include <QFont>

// The format a text field gives text that its markup does not format: family, pixel size, colour,
// weight and paragraph alignment.
struct TextFormat {
    QString font = FontLibrary::DEFAULT_FAMILY;
    int size = 12;
    QColor color = Qt::black;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;

    QFont qfont() const { return FontLibrary::font(font, size, bold); }
    bool operator==(const TextFormat&) const = default;
};

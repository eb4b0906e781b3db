#pragma once

#include <QString>

class DisplayNode;
class Symbol;

// The title of a full-window page: a Title_Label at 0.05 of the window's width and height, its text in
// a font tag of the given pixel size. The drawn accent bar grows with the window; the text keeps the
// size its tag gives.
class PageTitle {
public:
    static Symbol* create(const QString& text, int fontSize, DisplayNode* parent);
};

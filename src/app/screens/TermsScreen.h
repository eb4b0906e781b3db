#pragma once

#include "platform/DisplayNode.h"

#include <QRectF>

class Event;
class KineticScroller;
class PointerEvent;
class RectNode;
class Symbol;

// The full-window page of the terms of use: a title and the terms text, which scrolls under a mask
// below the title. The text comes from the packaged "terms.xml", read at the first opening in a run.
// The close button raises "Close Screen"; the page never removes itself.
class TermsScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DESIGN_WIDTH = 540;

    TermsScreen();
    ~TermsScreen() override;

    // Text sizes from the window width, to the nearest whole pixel, halves up.
    static int titleFontSize(double windowWidth);
    static int bodyFontSize(double windowWidth);

    double sw;
    double sh;
    // The body's top position.
    double TermsY;
    // Where the body may be dragged: x fixed, y from the body's bottom at the window's bottom to TermsY.
    QRectF RECT;
    double friction = 0.9;
    Symbol* termsTxt = nullptr;
    Symbol* titleLabel = nullptr;
    Symbol* bodyMask = nullptr;
    DisplayNode* screenHolder;
    Symbol* closeBtn;
    KineticScroller* scroller = nullptr;

    void ShowTerms();

private:
    void CreateBack();
    void addCloseButton();
    void onTermsLoaded(Event& e);
    void onClose(PointerEvent& e);
    void SetupDragging();
};

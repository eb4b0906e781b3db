#pragma once

class DisplayNode;

// Scales a node by one factor on both axes to a given width or height, so its art keeps its proportions.
class UniformScale {
public:
    static void toWidth(DisplayNode* node, double width);
    static void toHeight(DisplayNode* node, double height);
};

/*
 * Sets the scale to wanted size over content size, so 300 over 150 gives 2; empty content keeps
 * its scale.
 */
#include "utilities/UniformScale.h"

#include "platform/DisplayNode.h"

void UniformScale::toWidth(DisplayNode* node, double width) {
    const double own = node->contentBounds().width();
    if (own > 0)
        node->setScaleXY(width / own);
}

void UniformScale::toHeight(DisplayNode* node, double height) {
    const double own = node->contentBounds().height();
    if (own > 0)
        node->setScaleXY(height / own);
}

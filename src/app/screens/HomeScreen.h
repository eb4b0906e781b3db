#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"

// Stand-in for the home screen until it lands: a white page under the header.
class HomeScreen : public DisplayNode {
    Q_OBJECT
public:
    HomeScreen() {
        new RectNode(GlobalVarContainer::ScreenW,
                     GlobalVarContainer::ScreenH - GlobalVarContainer::HEADER_HEIGHT, Qt::white, this);
    }
};

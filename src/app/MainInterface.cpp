#include "MainInterface.h"

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"

MainInterface::MainInterface() {
    setName("MainInterface");
    new RectNode(GlobalVarContainer::ScreenW, GlobalVarContainer::ScreenH, Qt::white, this);
}

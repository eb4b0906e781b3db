#pragma once

#include "platform/DisplayNode.h"

// Stand-in for the screen switcher until it lands: records the mode changes it is asked for.
class MainInterface : public DisplayNode {
    Q_OBJECT
public:
    MainInterface();
    void onNetNew() { modeChanges << "new"; }
    void onNetEnabled() { modeChanges << "enabled"; }
    void onNetDisabled() { modeChanges << "disabled"; }

    QStringList modeChanges;
};

#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"

// Stand-in for the search overlay until it lands: a white panel that counts how often it was set up
// for a search.
class SearchBar : public DisplayNode {
    Q_OBJECT
public:
    SearchBar() {
        new RectNode(0.875 * GlobalVarContainer::ScreenW, GlobalVarContainer::ScreenH, Qt::white, this);
    }
    void SetSearch() { ++setSearchCalls; }

    int setSearchCalls = 0;
};

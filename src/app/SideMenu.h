#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"
#include "taxonomies/Taxonomy.h"

// Stand-in for the side menu until it lands: a white panel holding the taxonomy chosen last.
class SideMenu : public DisplayNode {
    Q_OBJECT
public:
    SideMenu() {
        new RectNode(0.875 * GlobalVarContainer::ScreenW, GlobalVarContainer::ScreenH, Qt::white, this);
    }

    TaxonomyPtr CurrTax;
};

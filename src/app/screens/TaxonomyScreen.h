#pragma once

#include "GlobalVarContainer.h"
#include "platform/RectNode.h"
#include "taxonomies/Taxonomy.h"

// Stand-in for the taxonomy screen until it lands: a white page over its taxonomy that counts its
// teardowns.
class TaxonomyScreen : public DisplayNode {
    Q_OBJECT
public:
    explicit TaxonomyScreen(TaxonomyPtr t) : taxonomy(std::move(t)) {
        new RectNode(GlobalVarContainer::ScreenW,
                     GlobalVarContainer::ScreenH - GlobalVarContainer::HEADER_HEIGHT, Qt::white, this);
    }
    void onDispose() { ++disposeCalls; }

    TaxonomyPtr taxonomy;
    int disposeCalls = 0;
};

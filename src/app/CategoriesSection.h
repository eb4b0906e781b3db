#pragma once

#include "TaxonomyEntry.h"
#include "platform/DisplayNode.h"
#include "platform/Symbol.h"
#include "taxonomies/Taxonomy.h"
#include "utilities/MadeAhead.h"

#include <QList>
#include <optional>

class CachedImage;
class Event;

// The home screen's category tiles: one picture tile for each server segment, in two columns, built one
// picture after another. Raises "Section Loaded" once the last tile is in, and "Taxonomy Selected"
// (with SELECTED, the tile's "Category" taxonomy) at each tap on a tile.
class CategoriesSection : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double PICTURE_SIZE = 324;
    static constexpr double TILE_SHARE = 0.43;
    static constexpr double LEFT_SHARE = 0.05;
    static constexpr double RIGHT_SHARE = 0.52;
    static constexpr double ROW_SHARE = 0.56;

    CategoriesSection();

    // Starts reading the tiles' stored pictures and making the tiles, before init; init reads the pictures
    // itself otherwise.
    void readAhead();
    void init();

    // The "Category" taxonomy of a server segment, holding the catalogue's videos of it.
    static TaxonomyPtr CreateTaxonomy(const TaxonomyEntry& entry);

    TaxonomyPtr SELECTED;
    QList<TaxonomyEntry>* entries = nullptr;
    int cnt = 0;
    QList<Symbol*> tiles;

private:
    void LoadButton();
    void onImageComplete(Event& e);
    static Symbol* makeTile(const QString& caption);
    void placeTile(Symbol* tile, DisplayNode* picture);
    void onBtn(Event& e);

    DisplayNode* m_loading = nullptr;
    // A picture for each entry, in order, reading its stored copy ahead; none for an entry without an
    // address.
    QList<CachedImage*> m_ahead;
    // The tiles without their pictures, by caption, in the entries' order.
    MadeAhead<QString, Symbol> m_tilesAhead;
    bool m_readAhead = false;
    // The entry of the tile being built.
    std::optional<TaxonomyEntry> m_entry;
    double m_width;
};

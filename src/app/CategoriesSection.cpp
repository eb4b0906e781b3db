/*
 * Builds the segment tiles in a chain: LoadButton starts one picture, its completion calls
 * onImageComplete, which places the finished tile and starts the next entry until the list ends.
 * readAhead prepares pictures by index and bare tiles by caption, and the chain falls back to
 * making either on the spot. The position cnt, the copied entry m_entry and the picture m_loading
 * carry the state between those calls, so one picture is in progress at a time. A tap hands over
 * the taxonomy stored on the tile through SELECTED.
 */
#include "CategoriesSection.h"

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/CachedImage.h"
#include "utilities/LoadedImage.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/ValueConversion.h"

#include <QMetaObject>
#include <QVariant>

// The width is read once, so ScreenW must be set before the section is made; a later resize does
// not reach the tiles.
CategoriesSection::CategoriesSection() : m_width(GlobalVarContainer::ScreenW) {}

// Collects the videos by a scan of the whole catalogue, in catalogue order. The list is a
// snapshot: records parsed afterwards are not in it.
TaxonomyPtr CategoriesSection::CreateTaxonomy(const TaxonomyEntry& entry) {
    auto tax = std::make_shared<Taxonomy>();
    tax->TYPE = TaxonomyType::CATEGORY;
    tax->ID = ValueConversion::toNumber(entry.ID);
    tax->TITLE = entry.Title;
    for (const VideoDataPtr& video : GlobalVarContainer::VIDEOS)
        if (video->SEGMENTS == tax->ID)
            tax->VIDEOS.append(video);
    return tax;
}

void CategoriesSection::init() {
    // A second run would append to m_ahead again and break its match with the entries by index.
    if (!m_readAhead)
        readAhead();
    // Points at the shared list itself, so changes made while pictures load are seen by the size
    // check in onImageComplete.
    entries = &GlobalVarContainer::SEGMENTS;
    cnt = 0;
    if (entries->isEmpty()) {
        // No tile: loaded after this call.
        QMetaObject::invokeMethod(
            this, [this] { dispatchEvent(ZUVEvent(ZUVEvent::SECTION_LOADED)); }, Qt::QueuedConnection);
        return;
    }
    LoadButton();
}

// Stored copies of the pictures are read side by side while the tiles are built one at a time; the
// server is still asked for one picture at a time, as each tile's turn comes. A picture read ahead for
// an entry that has another address by its turn is read again then.
void CategoriesSection::readAhead() {
    m_readAhead = true;
    for (const TaxonomyEntry& entry : GlobalVarContainer::SEGMENTS) {
        CachedImage* picture = nullptr;
        if (!entry.Image.isEmpty()) {
            picture = new CachedImage();
            picture->setParent(this);
            picture->ReadAhead(entry.Image);
        }
        // Null is appended too, so that index i here belongs to entry i of the list.
        m_ahead.append(picture);
        m_tilesAhead.add(entry.Title, [caption = entry.Title] { return makeTile(caption); });
    }
}

Symbol* CategoriesSection::makeTile(const QString& caption) {
    Symbol* tile = Symbol::create(QStringLiteral("Btn_Category"));
    tile->textField(QStringLiteral("title_txt"))->setHtmlText(caption);
    return tile;
}

// An entry without a picture address shows the packaged fallback picture, with no request.
void CategoriesSection::LoadButton() {
    // A copy, so the tile keeps its caption and picture address if the list changes during
    // loading. The index is in range: init and onImageComplete both check the size before coming
    // here.
    m_entry = entries->at(cnt);
    const QString address = m_entry->Image;
    if (address.isEmpty()) {
        auto* fallback = new LoadedImage();
        m_loading = fallback;
        fallback->setParent(this);
        fallback->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                   &CategoriesSection::onImageComplete);
        fallback->loadImage(FileRoots::applicationPath(QStringLiteral("no_image.png")));
        return;
    }
    // Null for an entry past those read ahead, since value() gives a default beyond the end.
    CachedImage* picture = m_ahead.value(cnt);
    if (!picture) {
        picture = new CachedImage();
        picture->setParent(this);
    }
    // The picture is noted and listened to before SetImage, so that a completion raised inside
    // that call would find both.
    m_loading = picture;
    picture->addEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                              &CategoriesSection::onImageComplete);
    picture->SetImage(address);
}

void CategoriesSection::onImageComplete(Event& e) {
    DisplayNode* picture = m_loading;
    m_loading = nullptr;
    e.currentTarget()->removeEventListener(LoadedImageEvent::LOADED_IMAGE_COMPLETE, this,
                                           &CategoriesSection::onImageComplete);
    // Found by caption: an entry renamed since readAhead gets a new tile instead.
    Symbol* tile = m_tilesAhead.take(m_entry->Title);
    if (!tile)
        tile = makeTile(m_entry->Title);
    addChild(tile);
    placeTile(tile, picture);
    tiles.append(tile);
    // Counted after placeTile, which takes the column and row from cnt.
    ++cnt;
    // The list is read as it is now: one that shrank meanwhile ends the section early.
    if (cnt >= entries->size()) {
        dispatchEvent(ZUVEvent(ZUVEvent::SECTION_LOADED));
        return;
    }
    LoadButton();
}

void CategoriesSection::placeTile(Symbol* tile, DisplayNode* picture) {
    const TaxonomyEntry& entry = *m_entry;
    tile->addChild(picture);
    picture->setPos(0, 0);
    picture->setWidth(PICTURE_SIZE);
    picture->setHeight(PICTURE_SIZE);
    DisplayNode* band = tile->child(QStringLiteral("textBack"));
    TextField* title = tile->textField(QStringLiteral("title_txt"));
    // Added after the picture, so the band and the title are drawn over it.
    tile->addChild(band);
    tile->addChild(title);
    // Centres the title on the band: a band at 260 of height 64 and a title of height 40 give 260
    // + 12 = 272.
    title->setY(band->y() + (band->height() - title->height()) / 2);
    tile->setProperty("tax", QVariant::fromValue(CreateTaxonomy(entry)));

    const double tileWidth = tile->contentBounds().width();
    // Without content there is no width to divide by, and the scale stays. On a width of 1080,
    // content 324 wide is scaled by 464.4 / 324, about 1.43.
    if (tileWidth > 0)
        tile->setScaleXY(TILE_SHARE * m_width / tileWidth);
    // Even positions go left, odd ones right, two to a row: on a width of 1080, cnt 3 lands at x
    // 561.6 and y 604.8.
    tile->setPos((cnt % 2 == 0 ? LEFT_SHARE : RIGHT_SHARE) * m_width, (cnt / 2) * ROW_SHARE * m_width);
    tile->setMouseChildren(false);
    tile->setHandCursor(true);
    tile->addEventListener(PointerEvent::CLICK, this, &CategoriesSection::onBtn);
}

void CategoriesSection::onBtn(Event& e) {
    auto* tile = static_cast<DisplayNode*>(e.currentTarget());
    // Set before the event goes out, as the event itself does not carry the taxonomy.
    SELECTED = tile->property("tax").value<TaxonomyPtr>();
    dispatchEvent(ZUVEvent(ZUVEvent::TAXONOMY_SELECTED));
}

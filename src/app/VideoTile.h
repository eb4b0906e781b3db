#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"

#include <QColor>
#include <QPointF>
#include <QString>

class Symbol;

// The thumbnail tile of a video: the picture clipped to a 16:9 box, the title under it and an invisible
// hit area over both. The tile is the target of a tap on any of its parts. The views that build tiles
// (the video slider and the two-column grids) differ only in their Style.
class VideoTile : public DisplayNode {
    Q_OBJECT
public:
    enum class PictureView { Cached, Loaded };
    enum class TitleLayout {
        // A text field as wide as the tile, at its left edge.
        FullWidth,
        // A text field 0.42 of the window wide, inset by 0.05 of the picture's width.
        Grid
    };
    struct Style {
        double tileWidth = 0;
        // A picture lower than the box is scaled up to fill it and centred sideways.
        bool coverFit = false;
        TitleLayout title = TitleLayout::FullWidth;
        // The title's colour for its font tag; empty keeps the art's colour.
        QString titleColor;
        // Placed by gridPosition rather than in one row.
        bool grid = false;
        PictureView picture = PictureView::Cached;
        // The most tiles the builder shows; ALL for every record.
        int limit = ALL;
        // The tile is drawn from a cached bitmap once built.
        bool cacheAsBitmap = false;
        // With a cached bitmap: the opaque colour under the tile wherever it is shown.
        QColor backdrop;
    };

    static constexpr int ALL = -1;
    static constexpr int SLIDER_LIMIT = 10;
    static constexpr int RELATED_LIMIT = 20;
    static constexpr double GRID_SHARE = 0.49;
    static constexpr double TITLE_GAP = 10;
    static constexpr double HIT_MARGIN = 5;

    // backdrop: the opaque colour under the strip, where one is known; the tiles are then cached.
    static Style sliderStyle(double tileWidth, QColor backdrop = {});
    static Style taxonomyGridStyle();
    static Style relatedGridStyle();
    static Style listGridStyle(bool downloads);

    // Where tile i of a grid stands from the grid's top-left corner: column i mod 2, row i / 2; the
    // right column ends at the window's right edge (rightTileWidth is the width of the tile there).
    static QPointF gridPosition(int i, double windowWidth, double rightTileWidth);
    static QPointF gridPosition(int i, double windowWidth) {
        return gridPosition(i, windowWidth, GRID_SHARE * windowWidth);
    }
    // The most height of a title: titles from the server may be of any length and size.
    static double titleSpace(double windowWidth);
    // 15 px on the 540-unit design, scaled to the window and rounded.
    static int titleFontSize(double windowWidth);
    static QString titleHtml(const QString& title, double windowWidth, const QString& color = {});

    // What a tile's title is laid out from; a title made ahead serves only a tile with equal inputs.
    struct TitleInputs {
        double recordId = 0;
        QString html;
        double fieldWidth = 0;
        double windowWidth = 0;
        bool operator==(const TitleInputs&) const = default;
    };
    static TitleInputs titleInputs(const VideoData& record, const Style& style, double windowWidth);
    // The title of a tile made from these inputs, laid out and not yet in a tile.
    static Symbol* makeTitle(const TitleInputs& inputs);

    // thumb: the picture view, holding its picture; the tile takes it. madeTitle: the title made ahead
    // for this tile's inputs, which the tile takes; without one the tile makes its own.
    VideoTile(VideoDataPtr data, DisplayNode* thumb, const Style& style, Symbol* madeTitle = nullptr);

    // A reused tile: shows record with the picture its view holds by now. The picture is fitted as at
    // the build, except that with cover fit it is scaled up only when the ceiling of its height is
    // below the box height's.
    void refill(VideoDataPtr record, const Style& style);

    double boxHeight() const { return m_boxHeight; }
    // From the tile's top to the hit area's bottom: the room the tile takes.
    double tileHeight() const;

    VideoDataPtr data;
    DisplayNode* thumb;
    Symbol* box;
    Symbol* title;
    Symbol* hitArea;

private:
    enum class UpTest { Exact, Ceilings };
    void fitPicture(bool coverFit, UpTest upTest = UpTest::Exact);
    void placeTitle(const Style& style);
    void fillTitle(const Style& style, double windowWidth);
    void insetTitle(const Style& style);
    void coverWithHitArea();

    double m_width;
    double m_boxHeight;
    // The picture's width as scaled; the tile's width while it has no picture.
    double m_pictureWidth;
};

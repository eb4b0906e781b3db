/*
 * Builds a video tile and refits it for another record. The picture is fitted first, because that
 * sets m_pictureWidth, from which the title's inset and the hit area's width follow; the hit area
 * comes last, because its height is read from the finished title. refill runs the same sequence on
 * the existing nodes. The static functions give the styles, grid places and title measures, which
 * depend on the window's width.
 */
#include "VideoTile.h"

#include "GlobalVarContainer.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"

#include <cmath>

namespace {
constexpr double DESIGN_WIDTH = 540;
constexpr double TITLE_DESIGN_SIZE = 15;
constexpr double GRID_TITLE_SHARE = 0.42;
constexpr double GRID_TITLE_INSET = 0.05;
constexpr double GRID_ROW_GAP = 60;
constexpr int TITLE_FRAME = 2;
} // namespace

VideoTile::Style VideoTile::sliderStyle(double tileWidth, QColor backdrop) {
    return {.tileWidth = tileWidth,
            .limit = SLIDER_LIMIT,
            .cacheAsBitmap = backdrop.isValid(),
            .backdrop = backdrop};
}

VideoTile::Style VideoTile::taxonomyGridStyle() {
    // Two tiles of 0.49 leave 0.02 of the window between the columns.
    return {.tileWidth = GRID_SHARE * GlobalVarContainer::ScreenW,
            .coverFit = true,
            .title = TitleLayout::Grid,
            .grid = true,
            .cacheAsBitmap = true};
}

VideoTile::Style VideoTile::relatedGridStyle() {
    return {.tileWidth = GRID_SHARE * GlobalVarContainer::ScreenW,
            .coverFit = true,
            .title = TitleLayout::Grid,
            .titleColor = QStringLiteral("#ffffff"),
            .grid = true,
            .limit = RELATED_LIMIT,
            .cacheAsBitmap = true};
}

VideoTile::Style VideoTile::listGridStyle(bool downloads) {
    return {.tileWidth = GRID_SHARE * GlobalVarContainer::ScreenW,
            .title = TitleLayout::Grid,
            .grid = true,
            .picture = downloads ? PictureView::Loaded : PictureView::Cached,
            .cacheAsBitmap = true};
}

QPointF VideoTile::gridPosition(int i, double windowWidth, double rightTileWidth) {
    const double t = GRID_SHARE * windowWidth;
    const double rowPitch = t * 9 / 16 + GRID_ROW_GAP * windowWidth / DESIGN_WIDTH;
    // i / 2 is meant as whole-number division. In a window 540 wide a tile is 264.6 wide and the
    // row pitch is 148.84 + 60 = 208.84, so tile 3 stands at 275.4, 208.84.
    return {i % 2 == 0 ? 0 : windowWidth - rightTileWidth, (i / 2) * rowPitch};
}

// What a grid's row gap leaves under the box: the title gap, the title, and the hit area's margin.
double VideoTile::titleSpace(double windowWidth) {
    // Only the row gap scales with the window, not the two margins: a width of 540 leaves 45, a
    // width of 1080 leaves 105.
    return GRID_ROW_GAP * windowWidth / DESIGN_WIDTH - TITLE_GAP - HIT_MARGIN;
}

int VideoTile::titleFontSize(double windowWidth) {
    // Halves round up: a width of 558 gives 15.5 and so 16.
    return int(std::floor(TITLE_DESIGN_SIZE * windowWidth / DESIGN_WIDTH + 0.5));
}

QString VideoTile::titleHtml(const QString& title, double windowWidth, const QString& color) {
    const QString colour = color.isEmpty() ? QString() : QStringLiteral(" color='%1'").arg(color);
    // The title is joined on after the arg calls, so a "%1" within it is left as it is. It goes in
    // as markup, not escaped.
    return QStringLiteral("<font size='%1px'%2>").arg(titleFontSize(windowWidth)).arg(colour) + title +
           QStringLiteral("</font>");
}

VideoTile::TitleInputs VideoTile::titleInputs(const VideoData& record, const Style& style,
                                              double windowWidth) {
    return {.recordId = record.ID,
            .html = titleHtml(record.shownTitle(), windowWidth, style.titleColor),
            .fieldWidth = style.title == TitleLayout::Grid ? GRID_TITLE_SHARE * windowWidth : style.tileWidth,
            .windowWidth = windowWidth};
}

Symbol* VideoTile::makeTitle(const TitleInputs& inputs) {
    Symbol* title = Symbol::create(QStringLiteral("VidTitle"));
    title->gotoAndStop(TITLE_FRAME);
    title->setMouseEnabled(false);
    title->setMouseChildren(false);
    TextField* field = title->textField(QStringLiteral("title_txt"));
    const TextField::Batch batch(field);
    field->setFixedWidth(inputs.fieldWidth);
    // The space is measured in the tile's units, the field's height in the title symbol's own,
    // hence the division by its scale; the field's offset within the symbol is then taken off.
    field->setMaxHeight(titleSpace(inputs.windowWidth) / title->scaleY() - field->y());
    field->setHtmlText(inputs.html);
    return title;
}

// Members are initialised in the order of their declaration, so data is set before the title reads
// it; record itself has been moved from by then. m_pictureWidth starts as the tile's width because
// fitPicture leaves it alone for a picture without a size.
VideoTile::VideoTile(VideoDataPtr record, DisplayNode* picture, const Style& style, Symbol* madeTitle)
    : data(std::move(record)), thumb(picture), box(Symbol::create(QStringLiteral("Btn_Black"))),
      title(madeTitle ? madeTitle : makeTitle(titleInputs(*data, style, GlobalVarContainer::ScreenW))),
      hitArea(Symbol::create(QStringLiteral("Btn_Black"))), m_width(style.tileWidth),
      m_boxHeight(style.tileWidth * 9 / 16), m_pictureWidth(style.tileWidth) {
    addChild(thumb);
    addChild(box);
    box->setWidth(m_width);
    box->setHeight(m_boxHeight);
    fitPicture(style.coverFit);
    thumb->setMask(box);

    placeTitle(style);

    addChild(hitArea);
    hitArea->setAlpha(0);
    coverWithHitArea();

    setMouseChildren(false);
    setHandCursor(true);
    setCacheAsBitmap(style.cacheAsBitmap, style.backdrop);
}

void VideoTile::refill(VideoDataPtr record, const Style& style) {
    // The record must be replaced before fillTitle, which reads the title text from data.
    data = std::move(record);
    thumb->setScaleXY(1);
    fitPicture(style.coverFit, UpTest::Ceilings);
    fillTitle(style, GlobalVarContainer::ScreenW);
    coverWithHitArea();
}

void VideoTile::coverWithHitArea() {
    hitArea->setWidth(m_pictureWidth);
    hitArea->setHeight(title->y() + title->height() + HIT_MARGIN);
}

// Scaled to the tile's width (or, with cover fit, up to the box's height) and centred on the box.
void VideoTile::fitPicture(bool coverFit, UpTest upTest) {
    const QRectF bounds = thumb->contentBounds();
    // A picture without a size would lead to a division by zero below.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    double scale = m_width / bounds.width();
    const double height = bounds.height() * scale;
    // With a box height of 90, a picture 89.5 high is scaled up by the exact test but not by the
    // ceilings, which are both 90.
    const bool lower =
        upTest == UpTest::Ceilings ? std::ceil(height) < std::ceil(m_boxHeight) : height < m_boxHeight;
    // In a 160 by 90 box, a 200 by 100 picture is first scaled by 0.8 to a height of 80, then by
    // 0.9 instead; it is 180 wide and starts at -10, and the box masks what sticks out.
    if (coverFit && lower)
        scale = m_boxHeight / bounds.height();
    thumb->setScaleXY(scale);
    const double shownWidth = bounds.width() * scale;
    m_pictureWidth = shownWidth;
    const double shownHeight = bounds.height() * scale;
    const double x = coverFit ? (m_width - shownWidth) / 2 : 0;
    // Taking off the scaled left and top cancels the offset of content that does not begin at the
    // picture's origin.
    thumb->setPos(x - bounds.left() * scale, (m_boxHeight - shownHeight) / 2 - bounds.top() * scale);
}

void VideoTile::placeTitle(const Style& style) {
    addChild(title);
    title->setPos(0, m_boxHeight + TITLE_GAP);
    insetTitle(style);
}

void VideoTile::fillTitle(const Style& style, double windowWidth) {
    // The inset follows the new picture's width. The field's width and greatest height stay as
    // makeTitle set them, so the style's title layout and the window's width should match those of
    // the build.
    insetTitle(style);
    title->textField(QStringLiteral("title_txt"))
        ->setHtmlText(titleHtml(data->shownTitle(), windowWidth, style.titleColor));
}

// In a grid, by a share of the picture's width.
void VideoTile::insetTitle(const Style& style) {
    title->textField(QStringLiteral("title_txt"))
        ->setX(style.title == TitleLayout::Grid ? GRID_TITLE_INSET * m_pictureWidth : 0);
}

double VideoTile::tileHeight() const {
    return hitArea->y() + hitArea->height();
}

#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "VideoTile.h"
#include "platform/BitmapNode.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"

#include <QTest>
#include <QTextDocument>

// The tile's geometry for each builder's style, the grid rule and the title's font size.
class tst_VideoTile : public QObject {
    Q_OBJECT
    std::unique_ptr<HomeFixture> m_home;

    // A picture view holding a picture of this size, as the picture views hold theirs.
    static DisplayNode* pictureOf(QSize size) {
        auto* view = new DisplayNode();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        new BitmapNode(image, view);
        return view;
    }

private slots:
    void init() { m_home = std::make_unique<HomeFixture>("http://127.0.0.1:1/", 1080, 1920); }
    void cleanup() { m_home.reset(); }

    void titleFontSize_data() {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<int>("size");
        QTest::newRow("design") << 540.0 << 15;
        QTest::newRow("1080") << 1080.0 << 30;
        QTest::newRow("640, 17.78 up") << 640.0 << 18;
        QTest::newRow("750, 20.83 up") << 750.0 << 21;
        QTest::newRow("594, a half up") << 594.0 << 17; // 16.5
    }
    void titleFontSize() {
        QFETCH(double, windowWidth);
        QFETCH(int, size);
        QCOMPARE(VideoTile::titleFontSize(windowWidth), size);
        QCOMPARE(VideoTile::titleHtml("A &amp; B", windowWidth),
                 QString("<font size='%1px'>A &amp; B</font>").arg(size));
    }

    void gridRuleOnA1080PxWindow() {
        const VideoTile::Style grid = VideoTile::taxonomyGridStyle();
        QCOMPARE(grid.tileWidth, 529.2);
        QCOMPARE(VideoTile::gridPosition(0, 1080), QPointF(0, 0));
        QCOMPARE(VideoTile::gridPosition(1, 1080), QPointF(550.8, 0));
        QCOMPARE(VideoTile::gridPosition(3, 1080), QPointF(550.8, 417.675));
        // Tile 5 stands in the left column of the third row.
        QCOMPARE(VideoTile::gridPosition(4, 1080), QPointF(0, 2 * 417.675));
        // A list tile wider than the grid's ends at the window's edge too.
        QCOMPARE(VideoTile::gridPosition(1, 1080, 560).x(), 520.0);
        QCOMPARE(VideoTile::relatedGridStyle().limit, 20);
        QCOMPARE(VideoTile::relatedGridStyle().titleColor, QString("#ffffff"));
        QCOMPARE(VideoTile::listGridStyle(true).picture, VideoTile::PictureView::Loaded);
        QCOMPARE(VideoTile::listGridStyle(false).picture, VideoTile::PictureView::Cached);
    }

    // Where the picture stands in its box: scaled to the tile's width, centred vertically, and with
    // cover fit scaled up to fill a box it is too low for and centred sideways.
    void pictureFit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("coverFit");
        QTest::addColumn<QRectF>("shown");
        // The trending slider's tile on 1080 px: 540 wide, box 303.75 high.
        QTest::newRow("16:9") << QSize(360, 202) << false << QRectF(0, 0.375, 540, 303);
        QTest::newRow("wider: bands above and below")
            << QSize(360, 120) << false << QRectF(0, 61.875, 540, 180);
        QTest::newRow("taller: cut at top and bottom")
            << QSize(200, 600) << false << QRectF(0, -658.125, 540, 1620);
        QTest::newRow("wider, cover fit: cut at the sides")
            << QSize(360, 120) << true << QRectF(-185.625, 0, 911.25, 303.75);
        QTest::newRow("taller, cover fit: as without")
            << QSize(200, 600) << true << QRectF(0, -658.125, 540, 1620);
    }
    void pictureFit() {
        QFETCH(QSize, picture);
        QFETCH(bool, coverFit);
        QFETCH(QRectF, shown);
        VideoTile::Style style = VideoTile::sliderStyle(540);
        style.coverFit = coverFit;
        DisplayNode* view = pictureOf(picture);
        VideoTile tile(HomeFixture::record(1, "p.jpg"), view, style);
        QCOMPARE(tile.boxHeight(), 303.75);
        QCOMPARE(tile.box->width(), 540.0);
        QCOMPARE(tile.box->height(), 303.75);
        QCOMPARE(view->mask(), static_cast<DisplayNode*>(tile.box));
        QCOMPARE(view->mapRectToParent(view->contentBounds()), shown);
    }

    // The taxonomy grid on 1080 px: tiles 529.2 wide over a 297.675 box.
    void gridCoverFit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRectF>("shown");
        QTest::newRow("4:3: cut at top and bottom") << QSize(360, 270) << QRectF(0, -49.6125, 529.2, 396.9);
        QTest::newRow("21:9: scaled up, cut at the sides")
            << QSize(420, 180) << QRectF(-82.6875, 0, 694.575, 297.675);
        const double upWidth = 1000 * 297.675 / 562;
        QTest::newRow("less than a pixel low: scaled up")
            << QSize(1000, 562) << QRectF((529.2 - upWidth) / 2, 0, upWidth, 297.675);
    }
    void gridCoverFit() {
        QFETCH(QSize, picture);
        QFETCH(QRectF, shown);
        DisplayNode* view = pictureOf(picture);
        VideoTile tile(HomeFixture::record(1, "p.jpg"), view, VideoTile::taxonomyGridStyle());
        QCOMPARE(view->mapRectToParent(view->contentBounds()), shown);
        QVERIFY(tile.cacheAsBitmap());
    }

    // A reused tile takes the new record and fits the picture its view holds now; a picture whose
    // height rounds up to the box's is not scaled up.
    void refilledTile() {
        const VideoTile::Style style = VideoTile::taxonomyGridStyle();
        DisplayNode* view = pictureOf({420, 180});
        VideoTile tile(HomeFixture::record(1, "p.jpg"), view, style);
        delete view->childAt(0);
        view->setScaleXY(1);
        QImage image(1000, 562, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        new BitmapNode(image, view);
        const VideoDataPtr next = HomeFixture::record(2, "q.jpg", 0, 0,
                                                      "A much longer title that wraps "
                                                      "over two lines of the tile at least");
        tile.refill(next, style);
        QCOMPARE(tile.data, next);
        QCOMPARE(view->mapRectToParent(view->contentBounds()), QRectF(0, 0.1323, 529.2, 297.4104));
        QCOMPARE(tile.title->textField("title_txt")->htmlText(), VideoTile::titleHtml(next->TITLE, 1080));
        QCOMPARE(tile.hitArea->height(), tile.title->y() + tile.title->height() + 5);
        QCOMPARE(tile.hitArea->width(), 529.2);
    }

    void titleAndHitArea() {
        VideoTile tile(HomeFixture::record(7, "p.jpg", 0, 0, "Rock &amp; Roll"), pictureOf({360, 202}),
                       VideoTile::sliderStyle(540));
        QCOMPARE(tile.title->currentFrame(), 2);
        QCOMPARE(tile.title->pos(), QPointF(0, 303.75 + 10));
        TextField* field = tile.title->textField("title_txt");
        QCOMPARE(field->htmlText(), QString("<font size='30px'>Rock &amp; Roll</font>"));
        QCOMPARE(field->x(), 0.0);
        QCOMPARE(field->fieldWidth(), 540.0);
        QCOMPARE(tile.hitArea->alpha(), 0.0);
        QCOMPARE(tile.hitArea->width(), 540.0);
        QCOMPARE(tile.hitArea->height(), tile.title->y() + tile.title->height() + 5);
        QCOMPARE(tile.tileHeight(), tile.hitArea->height());
        QVERIFY(tile.handCursor());

        // In a grid the title is 0.42 of the window wide, inset by 0.05 of the picture's displayed width,
        // and the hit area is as wide as the picture: a low picture scaled up to cover the box is wider
        // than the tile.
        VideoTile grid(HomeFixture::record(8, "p.jpg"), pictureOf({360, 120}), VideoTile::relatedGridStyle());
        const double shownWidth = 360 * (529.2 * 9 / 16) / 120;
        TextField* gridField = grid.title->textField("title_txt");
        QCOMPARE(gridField->fieldWidth(), 0.42 * 1080);
        QCOMPARE(gridField->x(), 0.05 * shownWidth);
        QCOMPARE(grid.hitArea->width(), shownWidth);
        QVERIFY(gridField->htmlText().startsWith("<font size='30px' color='#ffffff'>"));
    }

    // Titles come from the server: only a bounded length of one is laid out, and only the lines that
    // fit above the next grid row are shown, the last ending in an ellipsis when there is more.
    void hostileTitlesStayInTheirSpace_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("200,000 characters") << QString("word ").repeated(40000) << true;
        QTest::newRow("one word of 200,000 characters") << QString(200000, u'x') << true;
        QTest::newRow("2000px font") << "<font size='2000px'>Huge</font>" << false;
        QTest::newRow("many line breaks") << QString("a<br/>").repeated(5000) << true;
        QTest::newRow("three lines and more")
            << QString("A walk along the river from the old mill to the harbour "
                       "lights on the longest evening of the year, with music")
            << true;
        QTest::newRow("short") << "Rock &amp; Roll" << false;
    }
    void hostileTitlesStayInTheirSpace() {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        for (const VideoTile::Style& style : {VideoTile::sliderStyle(540), VideoTile::taxonomyGridStyle()}) {
            VideoTile tile(HomeFixture::record(9, "p.jpg", 0, 0, title), pictureOf({360, 202}), style);
            TextField* field = tile.title->textField("title_txt");
            QVERIFY(field->text().size() <= VideoData::SHOWN_TITLE_LENGTH + 1);
            QVERIFY(field->document()->blockCount() <= VideoData::SHOWN_TITLE_LENGTH);
            QCOMPARE(field->text().endsWith(QChar(0x2026)), cut);
            QVERIFY(tile.title->height() <= VideoTile::titleSpace(1080) + 1e-9);
            QVERIFY(tile.tileHeight() <= tile.boxHeight() + 60 * 1080 / 540.0);
            QVERIFY(field->fieldHeight() > 0);
        }
    }

    // Wherever the pointer lands on a tile, the tile itself is the target.
    void theTileTakesThePointerForItsParts() {
        auto* tile = new VideoTile(HomeFixture::record(7, "p.jpg"), pictureOf({360, 202}),
                                   VideoTile::sliderStyle(540));
        m_home->stage()->root()->addChild(tile);
        Stage* stage = m_home->stage();
        QCOMPARE(stage->hitTarget({100, 100}), static_cast<DisplayNode*>(tile));
        QCOMPARE(stage->hitTarget({20, tile->title->y() + 10}), static_cast<DisplayNode*>(tile));
        QCOMPARE(stage->hitTarget({20, tile->tileHeight() - 1}), static_cast<DisplayNode*>(tile));
        QVERIFY(stage->hitTarget({20, tile->tileHeight() + 1}) != tile);
        delete tile;
    }
};

QTEST_MAIN(tst_VideoTile)
#include "tst_VideoTile.moc"

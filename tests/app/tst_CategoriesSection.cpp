/*
 * Runs a real CategoriesSection on a stage and checks its tiles, their pictures and the requests
 * that reach the sample server. Each test fills GlobalVarContainer::SEGMENTS first, then calls
 * load(), which puts the section on the stage, starts it and waits for SECTION_LOADED. Only after
 * that are the tiles inspected or tapped. The server's request log, cleared before each test,
 * tells fetched pictures from stored ones.
 */
#include "CategoriesSection.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "HomeFixture.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/BackgroundWork.h"
#include "platform/BitmapNode.h"
#include "platform/ImageDecoder.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "taxonomies/TaxonomyType.h"
#include "utilities/CachedImage.h"
#include "utilities/ImageCacheFolder.h"
#include "utilities/LoadedImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonValue>
#include <QTest>

// The category tiles on a 1080 px window against the sample server's segment pictures.
class tst_CategoriesSection : public QObject {
    Q_OBJECT
    ContentServerFixture m_server;
    std::unique_ptr<HomeFixture> m_home;
    std::unique_ptr<CategoriesSection> m_section;
    // Counts SECTION_LOADED events, so that a second one would show.
    int m_loaded = 0;

    // The number is padded to two digits: 3 gives segment-03.jpg.
    QString picture(int n) const {
        return m_server.baseUrl() +
               QString("wp-content/uploads/2024/04/segment-%1.jpg").arg(n, 2, 10, QChar('0'));
    }
    int pictureRequests() const {
        const QStringList log = m_server.requestLog();
        return int(std::count_if(log.begin(), log.end(), [](const QString& line) {
            return line.startsWith("GET /wp-content/uploads/");
        }));
    }
    // Uses a section the test has already made, so that one that has read ahead can be started.
    // The listener is added before init() so that no event is missed. The result is false if the
    // event came during init() itself: it has to arrive later, from the event loop.
    bool load() {
        if (!m_section)
            m_section = std::make_unique<CategoriesSection>();
        m_home->stage()->root()->addChild(m_section.get());
        m_section->addEventListener(ZUVEvent::SECTION_LOADED, this, [this](Event&) { ++m_loaded; });
        m_section->init();
        return m_loaded == 0 && HomeFixture::waitFor([this] { return m_loaded > 0; });
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() {
        m_server.clearLog();
        m_home = std::make_unique<HomeFixture>(m_server.baseUrl(), 1080, 1920);
        m_loaded = 0;
    }
    // The section goes before the stage it hangs on.
    void cleanup() {
        m_section.reset();
        m_home.reset();
    }

    // Five entries give three rows, the fifth tile alone in the left column.
    void oneTilePerSegmentInTwoColumns() {
        for (int i = 1; i <= 5; ++i)
            GlobalVarContainer::SEGMENTS
                << TaxonomyEntry(QJsonValue(i * 10), QString("Segment %1").arg(i), picture(i));
        QVERIFY(load());
        QCOMPARE(m_loaded, 1);
        QCOMPARE(m_section->tiles.size(), 5);
        QCOMPARE(pictureRequests(), 5);
        const double scale = 0.43 * 1080 / 324;
        // On 1080 px a tile is 324 * 1.4333 = 464.4 wide. The left one runs from 54 to 518.4 and
        // the right one from 561.6 to 1026, which leaves 54 free on both sides. Rows are 604.8
        // apart, so the third starts at 1209.6.
        const QList<QPointF> places{{54, 0}, {561.6, 0}, {54, 604.8}, {561.6, 604.8}, {54, 1209.6}};
        for (int i = 0; i < 5; ++i) {
            Symbol* tile = m_section->tiles[i];
            QCOMPARE(tile->symbolName(), QString("Btn_Category"));
            QCOMPARE(tile->pos(), places[i]);
            QCOMPARE(tile->scaleX(), scale);
            QCOMPARE(tile->scaleY(), scale);
            QVERIFY(tile->handCursor());
            QVERIFY(!tile->mouseChildren());
        }
    }

    // A picture that is not square is stretched to the square; the caption stands in front of it.
    void thePictureFillsTheSquareUnderItsCaption() {
        GlobalVarContainer::SEGMENTS << TaxonomyEntry(QJsonValue(3), "Nature &amp; Wildlife",
                                                      m_server.baseUrl() +
                                                          "wp-content/uploads/2024/05/thumb-wide-01.jpg");
        QVERIFY(load());
        Symbol* tile = m_section->tiles.first();
        // Counted from the end, since the last three children are, from back to front, the
        // picture, the band and the caption.
        DisplayNode* thumb = tile->childAt(tile->numChildren() - 3);
        QCOMPARE(thumb->pos(), QPointF(0, 0));
        QCOMPARE(thumb->width(), 324.0);
        QCOMPARE(thumb->height(), 324.0);
        // Both sides are 324 although the picture is not square, which takes two different scales.
        QVERIFY(thumb->scaleX() != thumb->scaleY());
        DisplayNode* band = tile->child("textBack");
        TextField* title = tile->textField("title_txt");
        QCOMPARE(tile->childAt(tile->numChildren() - 2), band);
        QCOMPARE(tile->childAt(tile->numChildren() - 1), static_cast<DisplayNode*>(title));
        QCOMPARE(title->text(), QString("Nature & Wildlife"));
        // The caption is centred on the band by height, whatever the height of either.
        QCOMPARE(title->y() + title->height() / 2, band->y() + band->height() / 2);
    }

    // A tap selects the tile's "Category" taxonomy: the records of that segment, in catalogue order.
    void aTapSelectsTheTilesTaxonomy() {
        // One id is a number and the other a text; the text "14" still has to find the records
        // whose segment is the number 14.
        GlobalVarContainer::SEGMENTS << TaxonomyEntry(QJsonValue(8), "City Life", picture(2))
                                     << TaxonomyEntry(QJsonValue("14"), "Science", picture(3));
        GlobalVarContainer::VIDEOS << HomeFixture::record(1, "a.jpg", 0, 14)
                                   << HomeFixture::record(2, "a.jpg", 0, 8)
                                   << HomeFixture::record(3, "a.jpg", 0, 14);
        QStringList selected;
        QVERIFY(load());
        // Added after load(), because the section does not exist before it.
        m_section->addEventListener(ZUVEvent::TAXONOMY_SELECTED, this,
                                    [&](Event&) { selected << m_section->SELECTED->TITLE; });
        Symbol* science = m_section->tiles[1];
        // The tile is scaled and moved, so the middle of its content is mapped to the scene, where
        // the pointer events take place.
        const QPointF at = science->mapToScene(science->contentBounds().center());
        m_home->stage()->pointerPress(at);
        m_home->stage()->pointerRelease(at);
        // Press and release together give exactly one selection.
        QCOMPARE(selected, QStringList{"Science"});
        const TaxonomyPtr tax = m_section->SELECTED;
        QCOMPARE(tax->TYPE, TaxonomyType::CATEGORY);
        QCOMPARE(tax->ID, 14.0);
        QCOMPARE(tax->VIDEOS,
                 (QList<VideoDataPtr>{GlobalVarContainer::VIDEOS[0], GlobalVarContainer::VIDEOS[2]}));
    }

    // An entry without a picture address shows the packaged fallback and asks nothing of the server.
    void anEntryWithoutAPictureShowsTheFallback() {
        GlobalVarContainer::SEGMENTS << TaxonomyEntry(QJsonValue(8), "City Life", QString())
                                     << TaxonomyEntry(QJsonValue(9), "History", picture(4));
        QVERIFY(load());
        QCOMPARE(m_section->tiles.size(), 2);
        // The one request is for the second entry's picture.
        QCOMPARE(pictureRequests(), 1);
        DisplayNode* fallback = m_section->tiles[0]->childAt(m_section->tiles[0]->numChildren() - 3);
        QCOMPARE(fallback->width(), 324.0);
    }

    // Stored copies are shown with no request, a picture without one is fetched, and an entry without
    // an address between them keeps every tile on its own entry's picture.
    void storedAndFetchedPicturesEachGoToTheirOwnTile_data() {
        QTest::addColumn<bool>("readAheadFirst");
        QTest::newRow("read as the section starts") << false;
        QTest::newRow("read ahead of a list that changed since") << true;
    }

    void storedAndFetchedPicturesEachGoToTheirOwnTile() {
        QFETCH(bool, readAheadFirst);
        const QList<TaxonomyEntry> entries = {TaxonomyEntry(QJsonValue(1), "Stored", picture(1)),
                                              TaxonomyEntry(QJsonValue(2), "No picture", QString()),
                                              TaxonomyEntry(QJsonValue(3), "Fetched", picture(3)),
                                              TaxonomyEntry(QJsonValue(4), "Stored too", picture(4))};
        // Where each tile's expected picture lies on disk. The second place stays empty, which
        // marks the entry without an address for the loop at the end.
        QStringList sources(4);
        sources[2] = QString(TestPaths::binDir) + "/content-server-media/uploads/2024/04/segment-03.jpg";
        // The indexes count from 0 and the pictures from 1, hence i + 1. Two plain colours make
        // the stored copies differ from each other, so a swap between tiles is noticed.
        for (const auto& [i, colour] : {std::pair{0, Qt::red}, std::pair{3, Qt::blue}}) {
            sources[i] = ImageCacheFolder::pathOf(ImageCacheFolder::keyOf(picture(i + 1)));
            // QImage::save does not make missing folders.
            QVERIFY(QDir().mkpath(QFileInfo(sources[i]).path()));
            QImage copy(360, 360, QImage::Format_RGB32);
            copy.fill(colour);
            // The format is named so that it does not depend on the ending of the cache's file
            // name.
            QVERIFY(copy.save(sources[i], "JPG"));
        }
        // Places 0, 1 and 2 held the fourth, third and first entries, and place 3 held none.
        // Pictures kept by place instead of by address would end up on the wrong tiles.
        if (readAheadFirst) {
            // Each place held another entry, or none, when the pictures were read.
            GlobalVarContainer::SEGMENTS = {entries[3], entries[2], entries[0]};
            m_section = std::make_unique<CategoriesSection>();
            m_section->readAhead();
            BackgroundWork::waitForDone(BackgroundWork::Lane::Ahead);
            // Lets results that the background work has queued for this thread arrive before the
            // list changes.
            QCoreApplication::processEvents();
            // Reading ahead asks nothing of the server, even for the third entry, which has no
            // stored copy.
            QCOMPARE(pictureRequests(), 0);
        }
        GlobalVarContainer::SEGMENTS = entries;
        QVERIFY(load());
        QCOMPARE(m_section->tiles.size(), 4);
        const QStringList log = m_server.requestLog();
        // The whole log is one line, so neither stored picture was asked for.
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith("GET /wp-content/uploads/2024/04/segment-03.jpg "));
        for (int i = 0; i < 4; ++i) {
            Symbol* tile = m_section->tiles[i];
            QCOMPARE(tile->textField("title_txt")->text(), GlobalVarContainer::SEGMENTS[i].Title);
            DisplayNode* thumb = tile->childAt(tile->numChildren() - 3);
            if (sources[i].isEmpty()) {
                // The fallback is shown by another class than the pictures with an address.
                QVERIFY(qobject_cast<LoadedImage*>(thumb));
                continue;
            }
            auto* view = qobject_cast<CachedImage*>(thumb);
            QVERIFY(view && view->picture());
            QFile source(sources[i]);
            QVERIFY(source.open(QIODevice::ReadOnly));
            // The expected image is decoded from the source file with the same width limit, so
            // size and pixels can be compared directly.
            QCOMPARE(view->picture()->image(),
                     ImageDecoder::decode(source.readAll(), CachedImage::MAX_WIDTH));
        }
    }

    // With no tiles to wait for, the event still has to come, and only after init() has returned,
    // as load() demands.
    void anEmptyListLoadsAtOnce() {
        QVERIFY(load());
        QVERIFY(m_section->tiles.isEmpty());
        QCOMPARE(m_section->height(), 0.0);
    }
};

QTEST_MAIN(tst_CategoriesSection)
#include "tst_CategoriesSection.moc"

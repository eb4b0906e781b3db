/*
 * Qt Test cases for symbols built from SVG art: their named children, frames, text fields, error
 * messages and exact look. SymbolLibrary holds the art folder as shared state, which init() resets
 * before a test and which several tests then point at the packaged art. Symbol::create turns a
 * name into a node tree, and the helpers above the class draw such a tree into an image, count
 * colours in it, measure differences and record layouts and log lines. The look is mostly checked
 * by producing the same picture along two routes and comparing them.
 */
#include "LogCapture.h"
#include "TestPaths.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/SymbolDefinition.h"
#include "platform/SymbolLibrary.h"
#include "platform/TextField.h"

#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Draws the node alone, at one scene unit per pixel, on a transparent image. The scene is painted
// directly, so the stage's view and its own way of painting are not involved.
QImage render(DisplayNode* node, QSize size) {
    Stage stage(size);
    stage.root()->addChild(node);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stage.scene()->render(&painter, QRectF(QPointF(), size), QRectF(QPointF(), size));
    // The painter has to be finished before the image is handed back.
    painter.end();
    // The caller keeps ownership. Without this the node would still hang under the stage's root
    // when the local stage is destroyed, and would go down with it.
    node->removeFromParent();
    return image;
}

// Counts fully opaque pixels whose red, green and blue each differ from the wanted colour by less
// than 24: a difference of 23 counts, 24 does not. Edge pixels blended with the transparent ground
// have an alpha below 255 and are left out.
int countColor(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y);
                pixel.alpha() == 255 && qAbs(pixel.red() - color.red()) < 24 &&
                qAbs(pixel.green() - color.green()) < 24 && qAbs(pixel.blue() - color.blue()) < 24)
                ++count;
    return count;
}

// Returns the worst difference found in a single channel, alpha included, so 0 means identical
// pixels. The loop runs over the size of the first image, so the second must be at least as large.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Each symbol made from the folder, what it draws and where its children are, with what was logged.
struct MadeSymbols {
    // Drawings and layouts follow the order of the names asked for, one entry per name. The log is
    // a single list for the whole run.
    QList<QImage> drawings;
    QStringList layouts;
    QStringList log;
};

// Writes a symbol as one comparable line, with children in stacking order: a 200 x 100 Card whose
// icon sits at 10,10 gives "Card 200x100:" followed by parts such as " icon@10,10". A symbol
// without children gives the head alone.
QString layoutOf(const Symbol& symbol) {
    QString layout = QStringLiteral("%1 %2x%3:")
                         .arg(symbol.symbolName())
                         .arg(symbol.designSize().width())
                         .arg(symbol.designSize().height());
    for (int i = 0; i < symbol.numChildren(); ++i) {
        const DisplayNode* child = symbol.childAt(i);
        layout += QStringLiteral(" %1@%2,%3").arg(child->name()).arg(child->x()).arg(child->y());
    }
    return layout;
}

MadeSymbols makeEach(const QStringList& names) {
    MadeSymbols made;
    // The capture must be in place before the first symbol is made, since errors are logged while
    // symbols are created. It spans the drawing too.
    const LogCapture log;
    for (const QString& name : names) {
        std::unique_ptr<Symbol> symbol(Symbol::create(name));
        made.layouts << layoutOf(*symbol);
        // Caps the image at 600 x 600 to keep the comparison cheap. Larger art is cropped, not
        // shrunk: for a 1125 x 2436 symbol this is its top left corner.
        made.drawings << render(symbol.get(), symbol->designSize().toSize().boundedTo({600, 600}));
    }
    made.log = log.lines();
    return made;
}

// Announces one expected error. Qt Test fails the test if the message does not come, so this both
// silences the line and asserts it, and it must be called before the code that logs. The pattern
// is a regular expression, so brackets and dots in it need escaping.
void ignoreError(const QString& pattern) {
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^SYMBOL ERROR: ") + pattern));
}
} // namespace

class tst_Symbol : public QObject {
    Q_OBJECT
private:
    const QString m_art = QString(TestPaths::sourceDir) + "/tests/support/art";

    // The Card art holds a field inside a group, which is reported when the symbol is created, so
    // the message is announced first. The caller owns the returned symbol.
    Symbol* card() {
        ignoreError(R"(symbol "Card": "lost_txt" is inside a group)");
        return Symbol::create("Card");
    }

private slots:
    // Qt Test calls this before each test function and each data row, so a folder set by one test
    // does not carry over to the next.
    void init() { SymbolLibrary::setFolder(m_art); }

    void namedChildrenOfEachKind() {
        std::unique_ptr<Symbol> symbol(card());
        QCOMPARE(symbol->symbolName(), QStringLiteral("Card"));
        QCOMPARE(symbol->designSize(), QSizeF(200, 100));
        for (const char* name : {"icon", "title_txt", "name_in", "badge", "shifted", "deco"})
            QVERIFY2(symbol->hasChild(name), name);
        // Layers, hidden things, a field inside a group and frame drawings do not count as named
        // children. The frame nodes do exist, though: childByName finds them in the frames test.
        for (const char* name : {"layer1", "layer2", "hidden_thing", "lost_txt", "frame1"})
            QVERIFY2(!symbol->hasChild(name), name);

        DisplayNode* icon = symbol->child("icon");
        // The node stands where its drawing is in the art, and the drawing starts at the node's
        // own origin, so moving or scaling it works from its corner.
        QCOMPARE(icon->pos(), QPointF(10, 10));
        QCOMPARE(icon->boundingRect().size(), QSizeF(20, 20));
        QCOMPARE(symbol->child("shifted")->pos(), QPointF(100, 80));

        TextField* title = symbol->textField("title_txt");
        QCOMPARE(title->autoSize(), TextField::AutoSize::Center);
        QCOMPARE(title->defaultFormat().size, 15);
        QCOMPARE(title->defaultFormat().color, QColor("#ffffff"));
        QCOMPARE(title->text(), QStringLiteral("Drawn"));
        // New text changes the width of a centred field. Its top must stay at 60 and its middle at
        // 100, half of the Card's width of 200.
        title->setHtmlText("Hello there");
        QCOMPARE(title->y(), 60.0);
        QCOMPARE(title->mapRectToParent(title->boundingRect()).center().x(), 100.0);

        InputField* input = symbol->inputField("name_in");
        QCOMPARE(input->pos(), QPointF(50, 20));
        QCOMPARE(input->fieldWidth(), 80.0);
        QCOMPARE(input->defaultFormat().size, 14);

        Symbol* badge = symbol->symbol("badge");
        QCOMPARE(badge->symbolName(), QStringLiteral("Badge"));
        QCOMPARE(badge->pos(), QPointF(0, 50));
        QCOMPARE(badge->scaleX(), 2.0);
        QCOMPARE(badge->scaleY(), 2.0);
    }

    void framesShowOneDrawingEach() {
        std::unique_ptr<Symbol> symbol(card());
        DisplayNode* first = symbol->childByName("frame1");
        DisplayNode* third = symbol->childByName("frame3");
        QVERIFY(first && third);
        // Drawings exist for frames 1 and 3, and the count is 3, so it follows the highest frame
        // number and not the number of drawings.
        QCOMPARE(symbol->totalFrames(), 3);
        QCOMPARE(symbol->currentFrame(), 1);
        QVERIFY(first->isVisible() && !third->isVisible());
        symbol->gotoAndStop(2); // no drawing of its own: the one before stays
        QVERIFY(first->isVisible() && !third->isVisible());
        symbol->gotoAndStop(3);
        QVERIFY(!first->isVisible() && third->isVisible());
        // Frames outside the range are clamped: 9 goes to the last frame, 3, and 0 goes to the
        // first, 1.
        symbol->gotoAndStop(9);
        QCOMPARE(symbol->currentFrame(), 3);
        symbol->gotoAndStop(0);
        QCOMPARE(symbol->currentFrame(), 1);
        QVERIFY(first->isVisible());

        std::unique_ptr<Symbol> badge(Symbol::create("Badge"));
        QCOMPARE(badge->totalFrames(), 1);
    }

    void drawsItsDrawingsAndNothingElse() {
        std::unique_ptr<Symbol> symbol(card());
        const QImage image = render(symbol.get(), {200, 100});
        QVERIFY(countColor(image, Qt::red) > 10000);
        // These are exact areas in pixels, such as 400 for a 20 x 20 square, so one blurred or
        // shifted edge would change the count.
        QCOMPARE(countColor(image, Qt::green), 400);
        QCOMPARE(countColor(image, Qt::blue), 1600);
        QCOMPARE(countColor(image, Qt::cyan), 100);
        QCOMPARE(countColor(image, Qt::magenta), 0); // hidden layer, misplaced field
        QCOMPARE(countColor(image, Qt::black), 800); // the badge; the field's stroke is not drawn
    }

    void missingThingsAreClearErrors() {
        // The folder goes into a regular expression, so characters in the path that have a meaning
        // there must be escaped.
        const QString folder = QRegularExpression::escape(m_art);
        ignoreError(QStringLiteral(R"(no symbol "Nope" \(there is no %1/Nope.svg\)$)").arg(folder));
        std::unique_ptr<Symbol> nope(Symbol::create("Nope"));
        // A missing symbol gives an empty, usable node with the name that was asked for and one
        // frame, not null, so callers need no check.
        QVERIFY(nope);
        QCOMPARE(nope->symbolName(), QStringLiteral("Nope"));
        QCOMPARE(nope->numChildren(), 0);
        QCOMPARE(nope->totalFrames(), 1);
        QVERIFY(!SymbolLibrary::has("Nope"));

        // The name is refused as a name, before it can lead to a file outside the art folder.
        ignoreError(R"("\.\./Card" is no symbol name$)");
        std::unique_ptr<Symbol> outside(Symbol::create("../Card"));
        QCOMPARE(outside->numChildren(), 0);

        ignoreError(
            QStringLiteral(R"(symbol "Broken" cannot be read from %1/Broken.svg: not well-formed XML)")
                .arg(folder));
        std::unique_ptr<Symbol> broken(Symbol::create("Broken"));
        QCOMPARE(broken->numChildren(), 0);

        ignoreError(R"(symbol "Loop" contains itself \(Loop > Loop\))");
        std::unique_ptr<Symbol> loop(Symbol::create("Loop"));
        // The inner Loop is left empty, which ends the recursion: the outer symbol still has its
        // child "again", but that child has no children.
        QCOMPARE(loop->symbol("again")->numChildren(), 0);

        // Held by a plain pointer because the test deletes the symbol itself further down, to see
        // what goes with it.
        auto* symbol = card();
        // Announced twice because child() is called twice with this name, and both calls log.
        ignoreError(R"(symbol "Card" has no child "nothing"$)");
        ignoreError(R"(symbol "Card" has no child "nothing"$)");
        QPointer<DisplayNode> standIn = symbol->child("nothing");
        QVERIFY(standIn);
        QCOMPARE(symbol->child("nothing"), standIn.data());
        QVERIFY(!standIn->parentItem());
        ignoreError(R"(child "icon" of symbol "Card" is no text field$)");
        // The child exists but is of another kind. The caller gets a separate text field that
        // takes text as usual, while icon is left as it is.
        TextField* notText = symbol->textField("icon");
        notText->setHtmlText("still usable");
        QCOMPARE(notText->text(), QStringLiteral("still usable"));
        ignoreError(R"(symbol "Card" has no nested symbol "gone"$)");
        QCOMPARE(symbol->symbol("gone")->totalFrames(), 1);
        ignoreError(R"(symbol "Card" has no input field "gone"$)");
        QVERIFY(symbol->inputField("gone"));
        const int children = symbol->numChildren();
        QCOMPARE(symbol->numChildren(), children);
        delete symbol;
        QVERIFY(!standIn);
    }

    // Read ahead, a symbol is as read when first asked for, and what is wrong with its file is logged as
    // it would be then: when it is asked for. Asked for while it is still being read, it is waited for.
    void readAheadGivesWhatReadingWhenAskedGives_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("names");
        // The list mixes good art with art that has unreadable values, is malformed, is missing or
        // contains itself, so the error paths are compared as well as the drawings.
        QTest::newRow("test art") << m_art << QStringList{"Card", "Badge", "Odd", "Broken", "Nope", "Loop"};
        QTest::newRow("packaged art")
            << QString(TestPaths::binDir) + "/data/art"
            << QStringList{"LaunchImage", "Header_Base", "Side_Menu", "DownloadMessenger", "VideoControls"};
    }

    void readAheadGivesWhatReadingWhenAskedGives() {
        QFETCH(QString, folder);
        QFETCH(QStringList, names);
        SymbolLibrary::setFolder(folder);
        // The reference run: nothing is read ahead, so files are read as the symbols are asked
        // for.
        const MadeSymbols whenAsked = makeEach(names);

        // The folder is set again so that the second pass starts as the first did, straight after
        // setFolder.
        SymbolLibrary::setFolder(folder);
        {
            const LogCapture log;
            SymbolLibrary::readAhead(names);
            SymbolLibrary::setFolder(folder); // waits for what is read
            // Reading ahead has met the faulty files by now, yet nothing may be logged, because
            // nobody has asked for those symbols.
            QCOMPARE(log.lines(), QStringList());
        }
        // Here the symbols are asked for at once, possibly while they are still being read, and
        // must come out the same, log lines and their order included.
        SymbolLibrary::readAhead(names);
        const MadeSymbols readAhead = makeEach(names);
        QCOMPARE(readAhead.log, whenAsked.log);
        QCOMPARE(readAhead.layouts, whenAsked.layouts);
        QCOMPARE(readAhead.drawings, whenAsked.drawings);
        // A QSvgRenderer is a QObject and belongs to a thread, so one made on a worker must have
        // been moved to the thread that uses it. Names without a definition are skipped.
        for (const QString& name : names)
            if (const auto definition = SymbolLibrary::definition(name))
                QCOMPARE(definition->renderer->thread(), QThread::currentThread());
    }

    void fieldValuesThatCannotBeReadAreReported() {
        // An unreadable value does not cost the field: it is reported, and the field falls back to
        // size 12 and no autosize.
        ignoreError(R"(symbol "Odd": field "a_txt" has an unreadable data-size$)");
        // The pattern has no end anchor because the message goes on with the list of accepted
        // values.
        ignoreError(R"(symbol "Odd": field "a_txt" has data-autosize="middle", which is none of: )");
        std::unique_ptr<Symbol> odd(Symbol::create("Odd"));
        QCOMPARE(odd->textField("a_txt")->defaultFormat().size, 12);
        QCOMPARE(odd->textField("a_txt")->autoSize(), TextField::AutoSize::None);
    }

    void packagedArt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("designSize");
        QTest::addColumn<QStringList>("textFields");
        QTest::newRow("launch picture") << "LaunchImage" << QSizeF(1125, 2436) << QStringList{};
        QTest::newRow("cover") << "Btn_Black" << QSizeF(100, 100) << QStringList{};
        QTest::newRow("download notice")
            << "DownloadMessenger" << QSizeF(500, 80) << QStringList{"title_txt"};
        QTest::newRow("debug line") << "TraceText" << QSizeF(540, 24) << QStringList{"title_txt"};
        QTest::newRow("page button") << "PageButton" << QSizeF(34, 34) << QStringList{"title_txt"};
        QTest::newRow("page-button row") << "PageButtonHolder" << QSizeF(60, 34) << QStringList{"title_txt"};
    }

    // A text field shows the text its art gives until the code sets another.
    void fieldsShowTheTextOfTheirArt() {
        // Replaces the test art that init() chose with the packaged art.
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        std::unique_ptr<Symbol> row(Symbol::create("PageButtonHolder"));
        QCOMPARE(row->textField("title_txt")->text(), QString("Page"));
        std::unique_ptr<Symbol> button(Symbol::create("PageButton"));
        QCOMPARE(button->textField("title_txt")->text(), QString());
        QCOMPARE(button->totalFrames(), 2);
    }

    void packagedArt() {
        QFETCH(QString, name);
        QFETCH(QSizeF, designSize);
        QFETCH(QStringList, textFields);
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        QVERIFY(SymbolLibrary::has(name));
        std::unique_ptr<Symbol> symbol(Symbol::create(name));
        QCOMPARE(symbol->designSize(), designSize);
        QVERIFY(symbol->numChildren() > 0);
        for (const QString& field : textFields) {
            QVERIFY(symbol->hasChild(field));
            QVERIFY(qobject_cast<TextField*>(symbol->child(field)));
        }
    }

    void coverRectangleIsBlack() {
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        std::unique_ptr<Symbol> cover(Symbol::create("Btn_Black"));
        cover->setWidth(300);
        cover->setHeight(50);
        // The 100 x 100 art is stretched to 300 x 50, and its 15000 pixels must be opaque and
        // black up to the edges.
        QCOMPARE(countColor(render(cover.get(), {300, 50}), Qt::black), 300 * 50);
    }

    // A drawing that is one plain rectangle is filled rather than rasterised; whichever way, it looks as
    // its art does, also moved by a fraction of a pixel, stretched and translucent.
    void drawingsLookAsTheirArt_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QRectF>("box");
        // Edges at 3.5 to 44.8 and 2.25 to 32.85 fall inside pixels, so antialiasing shows. The
        // box still fits the 60 x 50 window used below.
        const QRectF fractional(3.5, 2.25, 41.3, 30.6);
        QTest::newRow("plain rectangle")
            << R"(<rect width="100" height="100" fill="#2080ff"/>)" << fractional;
        // This box has its edges on whole pixels, 3 to 44 and 2 to 32, so no edge pixel is partly
        // covered.
        QTest::newRow("plain rectangle between pixels")
            << R"(<rect width="100" height="100" fill="#2080ff"/>)" << QRectF(3, 2, 41, 30);
        QTest::newRow("named plain rectangle")
            << R"(<rect id="back" width="100" height="100" fill="#ffffff"/>)" << fractional;
        QTest::newRow("rounded corners")
            << R"(<rect width="100" height="100" rx="30" fill="#2080ff"/>)" << fractional;
        QTest::newRow("stroke") << R"(<rect width="100" height="100" fill="#2080ff" stroke="#000000"/>)"
                                << fractional;
        QTest::newRow("translucent fill")
            << R"(<rect width="100" height="100" fill="#2080ff" fill-opacity="0.5"/>)" << fractional;
        QTest::newRow("style") << R"(<rect width="100" height="100" style="fill:#ff0000"/>)" << fractional;
        QTest::newRow("named colour") << R"(<rect width="100" height="100" fill="red"/>)" << fractional;
        // The raw string needs a delimiter of its own here, because the bracket and quote after
        // rotate(20 would end a plain one.
        QTest::newRow("turned")
            << R"svg(<rect width="100" height="100" fill="#2080ff" transform="rotate(20)"/>)svg"
            << fractional;
        QTest::newRow("turned group")
            << R"svg(<g transform="rotate(20)"><rect width="100" height="100" fill="#2080ff"/></g>)svg"
            << fractional;
        // The two adjacent literals join into one piece of content: two half-height rectangles
        // that together fill the art.
        QTest::newRow("two rectangles") << R"(<rect width="100" height="50" fill="#2080ff"/>)"
                                           R"(<rect y="50" width="100" height="50" fill="#ff8020"/>)"
                                        << fractional;
    }

    void drawingsLookAsTheirArt() {
        QFETCH(QString, content);
        QFETCH(QRectF, box);
        QTemporaryDir folder;
        QFile file(folder.filePath("Piece.svg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            (R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)" +
             content + "</svg>")
                .toUtf8());
        // Closing writes out what is still buffered. The library and the renderer below both read
        // the file by its path.
        file.close();
        SymbolLibrary::setFolder(folder.path());

        const QSize window(60, 50);
        QImage art(window, QImage::Format_ARGB32_Premultiplied);
        art.fill(Qt::transparent);
        {
            QPainter painter(&art);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Qt's own SVG renderer gives the reference, drawn straight into the target box.
            QSvgRenderer(file.fileName()).render(&painter, box);
        }
        QImage expected(window, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            // The opacity is applied to the finished picture, not to its shapes, so parts that
            // overlap, such as a stroke on its fill, are not blended twice.
            painter.setOpacity(0.6);
            painter.drawImage(0, 0, art);
        }
        std::unique_ptr<Symbol> piece(Symbol::create("Piece"));
        piece->setPos(box.topLeft());
        // The art is 100 units wide, so a box 41.3 wide needs a scale of 0.413.
        piece->setScaleX(box.width() / 100);
        piece->setScaleY(box.height() / 100);
        piece->setAlpha(0.6);
        // Filling and rasterising may round differently, so up to 2 steps of 255 per channel are
        // accepted.
        QVERIFY(largestDifference(render(piece.get(), window), expected) <= 2);
    }

    void downloadNoticeCentresItsTitle() {
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        std::unique_ptr<Symbol> notice(Symbol::create("DownloadMessenger"));
        TextField* title = notice->textField("title_txt");
        QCOMPARE(title->autoSize(), TextField::AutoSize::Center);
        title->setHtmlText("A video<br/>has completed downloading");
        // Mapped to the parent because the field's own rectangle does not tell where it stands in
        // the notice. The middle must be 250, half of 500, for the short and the long title.
        const QRectF box = title->mapRectToParent(title->boundingRect());
        QCOMPARE(box.center().x(), 250.0);
        QVERIFY(box.width() > 100 && box.width() < 460);
        title->setHtmlText("A much longer video title than before<br/>has completed downloading");
        QCOMPARE(title->mapRectToParent(title->boundingRect()).center().x(), 250.0);
        const QImage image = render(notice.get(), {500, 80});
        QVERIFY(countColor(image, Qt::white) > 100);
        QVERIFY(countColor(image, QColor("#009cff")) > 500);
    }

    // What a plain fill covers whole is not drawn under it, and only that: the window looks as the scene
    // drawn over the black background does, whatever covers what.
    void whatAPlainFillCoversIsLeftToIt_data() {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("onTop");
        // The cover is 50 x 30 in a 60 x 40 window. The rows vary what decides whether it hides
        // the white beneath: its edges, opacity, visibility and place in the stack.
        QTest::newRow("covering") << QPointF(0, 0) << 1.0 << true << true;
        QTest::newRow("half a pixel off") << QPointF(0.5, 0.5) << 1.0 << true << true;
        QTest::newRow("moved off a strip") << QPointF(0, 7) << 1.0 << true << true;
        QTest::newRow("half transparent") << QPointF(0, 0) << 0.5 << true << true;
        QTest::newRow("hidden") << QPointF(0, 0) << 1.0 << false << true;
        QTest::newRow("stacked under") << QPointF(0, 7) << 1.0 << true << false;
    }

    void whatAPlainFillCoversIsLeftToIt() {
        QFETCH(QPointF, pos);
        QFETCH(qreal, alpha);
        QFETCH(bool, visible);
        QFETCH(bool, onTop);
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        const QSize window(60, 40);
        Stage stage(window);
        // The symbols are given the stage's root as parent, so they go with the stage and need no
        // deleting.
        const auto fill = [&](const QString& name, QSizeF size) {
            Symbol* symbol = Symbol::create(name, stage.root());
            symbol->setWidth(size.width());
            symbol->setHeight(size.height());
            return symbol;
        };
        fill("WhiteBack", window);
        Symbol* cover = fill("Btn_Black", QSizeF(window) - QSizeF(10, 10));
        cover->setPos(pos);
        cover->setAlpha(alpha);
        cover->setVisible(visible);
        // Index 0 puts the cover below WhiteBack, which spans the window, so now the cover is the
        // one that is hidden.
        if (!onTop)
            stage.root()->addChildAt(cover, 0);
        // The view's own painting is grabbed here, while the expected image is painted from the
        // scene without the view. Both are RGB32, so the comparison is exact and not upset by
        // format.
        const QImage shown = stage.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(window, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        // The hints are taken from the view. With other antialiasing the half-pixel row would
        // differ for reasons that have nothing to do with covering.
        painter.setRenderHints(stage.view()->renderHints());
        stage.scene()->render(&painter, QRectF(QPointF(), window), QRectF(QPointF(), window));
        painter.end();
        QCOMPARE(shown, expected);
    }

    // Drawn ahead on a worker, the art shows as drawn when first painted: where it was drawn for, and
    // moved or scaled before its first paint.
    void artDrawnAheadLooksAsDrawnWhenShown_data() {
        QTest::addColumn<QPointF>("moveBy");
        QTest::addColumn<qreal>("scaleBy");
        QTest::newRow("where it was drawn for") << QPointF() << 1.0;
        QTest::newRow("moved by a fraction of a pixel") << QPointF(0.3, -0.6) << 1.0;
        QTest::newRow("scaled") << QPointF() << 1.1;
    }

    void artDrawnAheadLooksAsDrawnWhenShown() {
        QFETCH(QPointF, moveBy);
        QFETCH(qreal, scaleBy);
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        const QSize window(270, 480);
        // Builds the same scene twice, the sole difference being the call to drawAhead, and
        // returns what the view shows.
        const auto shown = [&](bool drawAhead) {
            Stage stage(window);
            Symbol* launch = Symbol::create("LaunchImage", stage.root());
            // At 0.24 the 1125 x 2436 picture is 270 wide, as the window is, and 584.64 high. The
            // offset of -52.32 centres that in 480, and the 0.25 puts it between pixels.
            launch->setScaleXY(0.24);
            launch->setPos(0.25, -52.32);
            if (drawAhead)
                launch->drawAhead();
            // Position and scale change after drawing ahead and before the first paint, so a
            // result made for the old placement must not be shown as it is.
            launch->setPos(launch->pos() + moveBy);
            launch->setScaleXY(0.24 * scaleBy);
            return stage.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage drawnWhenShown = shown(false);
        // Makes sure the art is there at all, since two blank windows would also compare equal.
        QVERIFY(countColor(drawnWhenShown, QColor("#009cff")) > 1000);
        QCOMPARE(shown(true), drawnWhenShown);
    }

    // The launch picture in a 540 x 960 window, by the cover rule; saved beside the build for a look.
    void launchPictureFillsTheWindow() {
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
        std::unique_ptr<Symbol> launch(Symbol::create("LaunchImage"));
        const QSize window(540, 960);
        // The larger ratio wins, so the window is filled and the excess cut: 540/1125 is 0.48 and
        // 960/2436 about 0.39, so 0.48 is used. The picture is then 1169.28 high and starts at y =
        // -104.64, with x at 0.
        const qreal scale = qMax(window.width() / 1125.0, window.height() / 2436.0);
        launch->setScaleXY(scale);
        launch->setPos((window.width() - 1125 * scale) / 2, (window.height() - 2436 * scale) / 2);
        const QImage image = render(launch.get(), window);
        QVERIFY(image.save(QString(TestPaths::buildDir) + "/LaunchImage-540x960.png"));
        // An opaque pixel in the four corners shows that no side was left uncovered.
        for (const QPoint corner : {QPoint(0, 0), QPoint(539, 0), QPoint(0, 959), QPoint(539, 959)})
            QCOMPARE(image.pixelColor(corner).alpha(), 255);
        QVERIFY(countColor(image, QColor("#009cff")) > 5000);
        QVERIFY(countColor(image, Qt::white) > 2000);
        // The counts for this 200 x 300 cut must equal those for the whole image, so no blue or
        // white pixel lies outside the middle.
        const QImage centre = image.copy(170, 330, 200, 300);
        QCOMPARE(countColor(centre, QColor("#009cff")) + countColor(centre, Qt::white),
                 countColor(image, QColor("#009cff")) + countColor(image, Qt::white));
    }
};

// The test class is declared in this source file, so the code moc generates for it has to be
// included after it.
QTEST_MAIN(tst_Symbol)
#include "tst_Symbol.moc"

/*
 * Drives a text field through its public setters and checks it from four sides: the text it
 * reports, the formats in its document, its measured box, and the pixels it leaves when its stage
 * is painted into an image. Markup handling is tested through the field and also directly on the
 * parser's string functions. Most layout and drawing tests avoid fixed numbers: they measure one
 * line first and work in multiples of it, or build a second field by another route and require
 * equal boxes and equal images. The table-driven tests take their rows from the function of the
 * same name ending in _data, which Qt Test runs first.
 */
#include "platform/HtmlSubset.h"
#include "platform/LocalTextDocument.h"
#include "platform/RectNode.h"
#include "platform/Stage.h"
#include "platform/TextField.h"

#include <QFile>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QUrl>
#include <functional>

// Table cells travel from addColumn to QFETCH through Qt's meta-type system, so types Qt does not
// know must be declared before a test can use them as a column.
Q_DECLARE_METATYPE(TextField::AutoSize)
Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(std::function<void(TextField*)>)

namespace {
// Source and target rectangles are the same, so one scene unit becomes one pixel and pixel rows
// can be compared with field heights directly.
QImage renderStage(Stage& stage, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, two renderings of the same scene
    // could differ where nothing was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    stage.scene()->render(&painter, QRectF(QPointF(), size), QRectF(QPointF(), size));
    return image;
}

// Pixels close to the colour, ignoring antialiased edges.
int countPixels(const QImage& image, QColor color) {
    // Scans the whole image pixel by pixel, so callers narrow the area by passing a copy of part
    // of it.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The alpha test matters most for black: an untouched transparent pixel reads as 0, 0,
            // 0 and would otherwise count as black. Each channel must be less than 40 away, so for
            // pure red a pixel of 220, 30, 30 counts and one of 210, 0, 0 does not, being 45 off.
            if (pixel.alpha() > 200 && qAbs(pixel.red() - color.red()) < 40 &&
                qAbs(pixel.green() - color.green()) < 40 && qAbs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

// Gives the format of the character at a zero-based index of the document, where the break between
// two blocks takes up one index as well. In "a\nb" the letter b is therefore index 2.
QTextCharFormat formatAt(const TextField& field, int index) {
    // QTextCursor takes only a non-const document. The cursor is used for reading alone, so the
    // cast changes nothing in the field.
    QTextCursor cursor(const_cast<QTextDocument*>(field.document()));
    // A cursor reports the format of the character before its position, hence the one added: index
    // 0 is read from position 1.
    cursor.setPosition(index + 1);
    return cursor.charFormat();
}

// The file lives only as long as the caller's temporary directory, so the directory object has to
// outlast the rendering that might load the picture.
QString writeRedPicture(const QTemporaryDir& dir) {
    QImage red(40, 40, QImage::Format_RGB32);
    // Solid red makes a loaded picture show up in countPixels, since no markup that uses it asks
    // for red text.
    red.fill(Qt::red);
    const QString path = dir.filePath("red.png");
    red.save(path);
    return path;
}

// Markup that names the picture in every way the rich-text reader would follow.
QStringList markupNaming(const QString& path) {
    // Both spellings of the location are used below, the file URL and the bare path, because a
    // reader may resolve them in different ways.
    const QString url = QUrl::fromLocalFile(path).toString();
    return {
        QStringLiteral("a<img src='%1' width='40' height='40'>b").arg(url),
        QStringLiteral("a<IMG SRC=\"%1\" width=40 height=40/>b").arg(path),
        QStringLiteral("a<img src=%1 width=40 height=40>b").arg(path),
        QStringLiteral("<p style=\"background-image:url(%1)\">a</p>").arg(url),
        QStringLiteral("<table background='%1' width='40' height='40'><tr><td>a</td></tr></table>").arg(path),
        QStringLiteral("<link rel='stylesheet' href='%1'>a").arg(url),
        QStringLiteral("<font color='#000000' style='background-image:url(%1)'>a</font>").arg(url),
    };
}
} // namespace

// Qt Test calls the private slots in order of declaration, and one with a _data twin once for each
// row. The tests build their own fields and stages, so they do not rely on each other's results.
class tst_TextField : public QObject {
    Q_OBJECT
private slots:
    // The probe column is the index in the plain text of the character whose format is checked,
    // which lets a row look inside, after or between tags.
    void subsetSizesColoursAndEntities_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("pixelSize"); // 0: the field's default
        QTest::addColumn<QString>("color"); // empty: the field's default

        QTest::newRow("size and colour") << "<font size='15px' color='#ff0000'>A</font>"
                                         << "A" << 0 << 15 << "#ff0000";
        QTest::newRow("size without px") << "<font size='20'>A</font>"
                                         << "A" << 0 << 20 << "";
        QTest::newRow("upper case, double quotes") << "<FONT SIZE=\"18PX\">A</FONT>"
                                                   << "A" << 0 << 18 << "";
        QTest::newRow("colour alone, short form") << "<font color='#00f'>A</font>"
                                                  << "A" << 0 << 0 << "#0000ff";
        QTest::newRow("nested inner") << "<font size='10px'>a<font color='#0000ff'>b</font>c</font>"
                                      << "abc" << 1 << 10 << "#0000ff";
        // Probes the c that follows the inner closing tag: its colour must be back to the default
        // while the size of 10 from the outer tag still holds.
        QTest::newRow("nested after inner") << "<font size='10px'>a<font color='#0000ff'>b</font>c</font>"
                                            << "abc" << 2 << 10 << "";
        // The colour is refused as a whole. Taking its valid beginning, red, would make the row
        // fail, as would reading a number out of the size.
        QTest::newRow("bad values ignored") << "<font size='big' color='red;background:url(x)'>A</font>"
                                            << "A" << 0 << 0 << "";
        QTest::newRow("line break") << "a<br/>b<br>c"
                                    << "a\nb\nc" << 0 << 0 << "";
        QTest::newRow("entities") << "&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#X43;"
                                  << "&<>\"'ABC" << 0 << 0 << "";
        // Entity names are matched with their case, so the two spellings of eacute give different
        // letters and the one in capitals is no entity and stays as typed.
        QTest::newRow("named characters, case-sensitive")
            << "&eacute;&Eacute;&rsquo;&hellip;&EACUTE;"
            << "\u00E9\u00C9\u2019\u2026&EACUTE;" << 0 << 0 << "";
        // A reference without valid digits stays as text, but a well-formed one to character 0
        // becomes the replacement character U+FFFD.
        QTest::newRow("not entities") << "&bogus; & &#xZZ; &#0;"
                                      << "&bogus; & &#xZZ; \uFFFD" << 0 << 0 << "";
        // The probe is the z inside the span, so an expected size of 0 shows that the style
        // attribute had no effect.
        QTest::newRow("other tags dropped, text kept")
            << "<u>x</u><a href='http://127.0.0.1:1/'>y</a><span style='font-size:40px'>z</span>"
            << "xyz" << 2 << 0 << "";
        // An angle bracket followed by a space or a digit does not open a tag, so these characters
        // must come through as text.
        QTest::newRow("stray angle brackets") << "a < b > c <3"
                                              << "a < b > c <3" << 0 << 0 << "";
        QTest::newRow("comment and doctype") << "<!DOCTYPE html><!-- <b>hidden</b> -->shown"
                                             << "shown" << 0 << 0 << "";
        QTest::newRow("unterminated tag") << "a <font size='15"
                                          << "a <font size='15" << 0 << 0 << "";
        // The end of the last paragraph adds no line: the result is "a\nb" without a trailing
        // break.
        QTest::newRow("paragraphs") << "<p>a</p><p>b</p>"
                                    << "a\nb" << 0 << 0 << "";
        // The expected values come from the parser's own limits, so changing a limit does not
        // break these two rows.
        QTest::newRow("huge size clamped") << "<font size='2000px'>A</font>"
                                           << "A" << 0 << int(HtmlSubset::LARGEST_FONT) << "";
        QTest::newRow("tiny size clamped") << "<font size='0.01px'>A</font>"
                                           << "A" << 0 << int(HtmlSubset::SMALLEST_FONT) << "";
        // Index 2 is the b in the list item, as the block break after a takes index 1. The size
        // set outside must carry into both kinds of block.
        QTest::newRow("size reaches blocks inside") << "<font size='15px'><p>a</p><ol><li>b</li></ol></font>"
                                                    << "a\nb" << 2 << 15 << "";
    }

    void subsetSizesColoursAndEntities() {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(int, probe);
        QFETCH(int, pixelSize);
        QFETCH(QString, color);
        TextField field;
        field.setHtmlText(html);
        // The field hands back the markup exactly as it was given, including tags it ignores. Only
        // text() shows the result of reading it.
        QCOMPARE(field.htmlText(), html);
        QCOMPARE(field.text(), plain);
        const QTextCharFormat format = formatAt(field, probe);
        // intProperty() gives 0 for a property that was never set, which is why 0 in the table
        // stands for the field's default size.
        QCOMPARE(format.intProperty(QTextFormat::FontPixelSize), pixelSize);
        // A format without a colour of its own has no foreground brush. Otherwise the name is
        // compared in its long form, so the short #00f is expected as #0000ff.
        if (color.isEmpty())
            QCOMPARE(format.foreground().style(), Qt::NoBrush);
        else
            QCOMPARE(format.foreground().color().name(), color);
        // Links and underlines are outside the subset, so the probed character must carry neither.
        QCOMPARE(format.isAnchor(), false);
        QCOMPARE(format.fontUnderline(), false);
    }

    // Checks two promises of the pieces: their sources joined give the input back unchanged, and a
    // visible piece holds one decoded character, even if its source is a whole entity.
    void piecesSplitMarkupFromVisibleCharacters() {
        // Mixes the hard cases: an entity, a character outside the 16-bit range that needs two
        // QChars, and a bracket before a digit, which is text.
        const QString html = QStringLiteral("<b>R&amp;D</b> &#x1F600;<3");
        const QList<HtmlPiece> pieces = HtmlSubset::pieces(html);
        QString joined;
        QStringList visible;
        for (const HtmlPiece& piece : pieces) {
            joined += piece.source;
            // Markup is shown by its source in square brackets and visible pieces by their
            // character, so one list shows both the split and the decoding. For example, the
            // source &amp; appears as a plain ampersand.
            visible << (piece.isMarkup() ? QStringLiteral("[%1]").arg(piece.source) : piece.character);
        }
        QCOMPARE(joined, html);
        QCOMPARE(visible, QStringList({"[<b>]", "R", "&", "D", "[</b>]", " ",
                                       QString::fromUcs4(U"\U0001F600"), "<", "3"}));
    }

    // The limit counts pieces, and a tag is one piece just as a character is. The ellipsis is
    // added on top of the limit, and only when something was cut.
    void truncatedCountsTagsAndCharacters_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("result");
        // The two tags and three letters make exactly 5 pieces, so nothing is cut and no ellipsis
        // is added.
        QTest::newRow("short enough") << "<b>abc</b>" << 5 << "<b>abc</b>";
        // The three pieces kept are the opening tag, a and b. The tag is not closed again after
        // the cut.
        QTest::newRow("cut in markup") << "<b>abc</b>def" << 3 << "<b>ab&hellip;";
        // Keeps a, the first break and b, which is three pieces, out of the five in the input.
        QTest::newRow("line breaks count") << "a<br/>b<br/>c" << 3 << "a<br/>b&hellip;";
        QTest::newRow("an entity is one character") << "&amp;&amp;&amp;" << 2 << "&amp;&amp;&hellip;";
        // Counting QChars instead would cut the first character in half.
        QTest::newRow("a surrogate pair is one character") << QString::fromUcs4(U"\U0001F600\U0001F600") << 1
                                                           << QString::fromUcs4(U"\U0001F600") + "&hellip;";
        QTest::newRow("nothing") << "" << 0 << "";
    }
    void truncatedCountsTagsAndCharacters() {
        QFETCH(QString, html);
        QFETCH(int, characters);
        QFETCH(QString, result);
        QCOMPARE(HtmlSubset::truncated(html, characters), result);
    }

    // A box with a most height ends at the last whole line within it, which ends in an ellipsis, and
    // draws nothing below.
    void mostHeightCutsAtAWholeLine() {
        Stage stage(QSize(200, 200));
        auto* field = new TextField(stage.root());
        field->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 15, QColor(Qt::black)});
        field->setAutoSize(TextField::AutoSize::Left);
        field->setWordWrap(true);
        field->setFixedWidth(120);
        field->setText("one");
        // The height of one line is measured rather than assumed, so the limits below hold
        // whatever the font's line spacing is.
        const qreal line = field->textHeight();
        // Room for two and a half lines, so the third must go as a whole and the box must end at
        // two lines, not at the limit.
        field->setMaxHeight(2.5 * line);
        const QString words = "a few words that will not fit on one line of one hundred and twenty units";
        field->setText(words);
        QVERIFY(qAbs(field->fieldHeight() - 2 * line) < 1);
        QVERIFY(qAbs(field->textHeight() - 2 * line) < 1);
        const QString shown = field->text();
        // Without its last character, the ellipsis, the shown text must be a beginning of the
        // original: the cut takes from the end only and changes nothing before it.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && words.startsWith(shown.chopped(1)), qPrintable(shown));
        // Guards the check above, which a lone ellipsis would also pass.
        QVERIFY(shown.size() > 10);
        // The markup still holds the whole text. The cut affects only what is shown, which is what
        // lets a larger limit bring the words back later.
        QCOMPARE(field->htmlText(), HtmlSubset::fromPlainText(words));
        const QImage image = renderStage(stage, {200, 200});
        // Rounding the height up skips the pixel row the box covers only in part. The next check
        // shows that the text was drawn at all, so an empty image cannot pass.
        QCOMPARE(countPixels(image.copy(0, qCeil(field->fieldHeight()), 200, 100), Qt::black), 0);
        QVERIFY(countPixels(image.copy(0, 0, 200, qFloor(field->fieldHeight())), Qt::black) > 0);
        // Not even the first line fits: the box is the most height.
        field->setMaxHeight(line / 2);
        QCOMPARE(field->fieldHeight(), line / 2);
        // Room again: the whole text is back.
        field->setMaxHeight(10 * line);
        QCOMPARE(field->text(), words);
        // A short text keeps its own height.
        field->setText("one");
        QCOMPARE(field->fieldHeight(), line);
    }

    // Only what the reader sees changes case: tags, attribute values and entities keep working.
    void upperCaseChangesOnlyVisibleCharacters_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("upper");
        QTest::newRow("plain") << "Rock and roll"
                               << "ROCK AND ROLL";
        // The entity for é turns into the capital letter itself, since its name in capitals would
        // be no entity. Those for the ampersand and the apostrophe have no upper case and keep
        // their source.
        QTest::newRow("entities") << "Caf&eacute; &amp; bar&#x2019;s"
                                  << QString::fromUtf8("CAF\u00c9 &amp; BAR&#x2019;S");
        QTest::newRow("markup") << "<font color='#00ff00'>a</font><br/>b"
                                << "<font color='#00ff00'>A</font><br/>B";
        // The result can be longer than the input: ß becomes two letters, so 6 characters give 7.
        QTest::newRow("a lower-case letter that grows") << QString::fromUtf8("stra\u00dfe") << "STRASSE";
        // The names lt and gt stay in lower case or they would stop being entities, while the b
        // between them is ordinary visible text.
        QTest::newRow("an escaped tag is text") << "&lt;b&gt;x"
                                                << "&lt;B&gt;X";
    }
    void upperCaseChangesOnlyVisibleCharacters() {
        QFETCH(QString, html);
        QFETCH(QString, upper);
        QCOMPARE(HtmlSubset::upperCase(html), upper);
    }

    void boldItalicAndNonBreakingSpace() {
        TextField field;
        field.setHtmlText("<b>a</b><i>b</i>c&nbsp;d");
        QVERIFY(formatAt(field, 0).font().bold());
        QVERIFY(formatAt(field, 1).fontItalic());
        // The c after the closed tags must be back in the regular weight.
        QVERIFY(!formatAt(field, 2).font().bold());
        // The raw text is read because toPlainText() turns a non-breaking space into an ordinary
        // one, which would hide a lost U+00A0.
        QVERIFY(field.document()->toRawText().contains(QStringLiteral("c\u00A0d")));
    }

    // Qt's own rich text puts margins around paragraphs and lists. Equal heights for a break, two
    // paragraphs and two items show that the field removes them.
    void paragraphsAndListsHaveNoMargins() {
        TextField field;
        field.setHtmlText("a<br/>b");
        const qreal twoLines = field.textHeight();
        field.setHtmlText("<p>a</p><p>b</p>");
        QCOMPARE(field.textHeight(), twoLines);
        field.setHtmlText("<ul><li>a</li><li>b</li></ul>");
        QCOMPARE(field.textHeight(), twoLines);
    }

    // A break after a paragraph or an item is one empty line, as a browser shows it.
    void lineBreaksBetweenBlocks_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("lines");
        QTest::newRow("break") << "a<br/>b" << 2;
        QTest::newRow("two breaks") << "a<br/><br/>b" << 3;
        // Three lines: a, one empty line for the break, then b. The break must not count twice for
        // standing between two blocks.
        QTest::newRow("after a paragraph") << "<p>a</p><br/><p>b</p>" << 3;
        // White space between the blocks must not add lines of its own, so the count equals that
        // of the row above.
        QTest::newRow("after a paragraph, spaced") << "<p>a</p>\n<br/>\n<p>b</p>" << 3;
        // Five lines: intro, an empty one, a, another empty one and b.
        QTest::newRow("between items") << "<p>intro</p><br/><ol><li>a</li><br/><li>b</li></ol>" << 5;
        QTest::newRow("between items without a list") << "<li>a</li><br/><li>b</li>" << 3;
        // Breaks at the very end count too: one line for the item and two empty ones.
        QTest::newRow("after the list") << "<ol><li>a</li></ol><br/><br/>" << 3;
    }

    void lineBreaksBetweenBlocks() {
        QFETCH(QString, html);
        QFETCH(int, lines);
        TextField field;
        // Measures one line in the field's default format, which the rows also use as they set no
        // size, so the heights can be compared exactly.
        field.setText("a");
        const qreal line = field.textHeight();
        field.setHtmlText(html);
        QCOMPARE(field.textHeight(), lines * line);
    }

    void listItemsBecomeLists_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("after"); // the text of the block after the list, if any

        QTest::newRow("ordered") << "<p>intro</p><ol><li>one</li><li>two</li></ol>"
                                 << int(QTextListFormat::ListDecimal) << QStringList{"one", "two"} << "";
        QTest::newRow("unordered") << "<ul><li>one</li><li>two</li></ul>" << int(QTextListFormat::ListDisc)
                                   << QStringList{"one", "two"} << "";
        // Items without a list around them are gathered into one bulleted list, and the new line
        // between them leaves no block that would split it.
        QTest::newRow("items alone") << "<li>one</li>\n<li>two</li>after" << int(QTextListFormat::ListDisc)
                                     << QStringList{"one", "two"} << "after";
        // A new item ends the open one, and the end of the list closes the last, so the text after
        // it must stand outside the list.
        QTest::newRow("items left open")
            << "<ol><li>one<li>two</ol>after" << int(QTextListFormat::ListDecimal)
            << QStringList{"one", "two"} << "after";
        // The break between the items must leave both in the same list, or the numbering would
        // start again.
        QTest::newRow("items separated by breaks")
            << "<ol><li>one</li><br/><li>two</li></ol>" << int(QTextListFormat::ListDecimal)
            << QStringList{"one", "two"} << "";
    }

    // Walks the blocks of the document and sorts them into items of the first list and text that
    // follows it.
    void listItemsBecomeLists() {
        QFETCH(QString, html);
        QFETCH(int, style);
        QFETCH(QStringList, items);
        QFETCH(QString, after);
        TextField field;
        field.setHtmlText(html);
        QTextList* list = nullptr;
        QStringList listed;
        QString following;
        for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next()) {
            if (block.textList()) {
                list = list ? list : block.textList();
                // Only items of the first list are collected, so a list broken in two shows up as
                // missing items. Line separators are removed, so that a break kept inside an item
                // does not count as part of its text.
                if (block.textList() == list)
                    listed << block.text().remove(QChar::LineSeparator);
            } else if (list) {
                // Later blocks overwrite earlier ones, so this ends as the last block outside a
                // list. Text before the list is not recorded.
                following = block.text();
            }
        }
        // Ends the test here if no list was found, before the pointer is used below.
        QVERIFY(list);
        QCOMPARE(int(list->format().style()), style);
        QCOMPARE(listed, items);
        QCOMPARE(following, after);
    }

    void listItemsStandInByTheListIndent() {
        // The layout belongs to the field's document, so the position is read out as a number
        // before the field goes out of scope.
        auto itemLeft = [](qreal indent) {
            TextField field;
            field.setListIndent(indent);
            field.setHtmlText("<ol><li>Item</li></ol>");
            const QTextBlock item = field.document()->begin();
            return item.layout()->lineAt(0).x();
        };
        QCOMPARE(itemLeft(20), 20.0);
        QCOMPARE(itemLeft(80), 80.0);
    }

    // Watches for loading in two ways: the provider records what a document asks for, and the red
    // pixels would betray a picture read from disk without asking it.
    void nothingOutsideTheSubsetIsLoaded() {
        QTemporaryDir dir;
        const QString path = writeRedPicture(dir);
        QStringList requested;
        // The default provider is static and serves documents that have none of their own, so it
        // can be set without touching the field's document. It answers with an empty value, so a
        // request is noted but yields no picture.
        QTextDocument::setDefaultResourceProvider([&](const QUrl& url) {
            requested << url.toString();
            return QVariant();
        });
        Stage stage({200, 100});
        auto* field = new TextField(stage.root());
        field->setAutoSize(TextField::AutoSize::Left);
        for (const QString& html : markupNaming(path)) {
            field->setHtmlText(html);
            // Qt's rich text stands this character in for an image, so its absence shows that the
            // tag was dropped and not just left without a picture.
            QVERIFY2(!field->text().contains(QChar::ObjectReplacementCharacter), qPrintable(html));
            QCOMPARE(countPixels(renderStage(stage, {200, 100}), Qt::red), 0);
        }
        QTextDocument::setDefaultResourceProvider(nullptr);
        QVERIFY2(requested.isEmpty(), qPrintable(requested.join(", ")));
    }

    // Gives the same markup straight to the document class, without the field's reading of the
    // subset in between, so the document has to refuse the pictures by itself.
    void theDocumentItselfLoadsNothing() {
        QTemporaryDir dir;
        const QString path = writeRedPicture(dir);
        QStringList requested;
        QTextDocument::setDefaultResourceProvider([&](const QUrl& url) {
            requested << url.toString();
            return QVariant();
        });
        for (const QString& html : markupNaming(path)) {
            LocalTextDocument document;
            document.setHtml(html);
            QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Drawing also lays the document out, so a picture that is asked for only at layout or
            // paint time is caught as well.
            document.drawContents(&painter);
            painter.end();
            QCOMPARE(countPixels(image, Qt::red), 0);
        }
        QTextDocument::setDefaultResourceProvider(nullptr);
        QVERIFY2(requested.isEmpty(), qPrintable(requested.join(", ")));
    }

    void autoSizeKeepsItsAnchor_data() {
        QTest::addColumn<TextField::AutoSize>("mode");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("left") << TextField::AutoSize::Left << 1.0;
        QTest::newRow("center") << TextField::AutoSize::Center << 1.0;
        QTest::newRow("right") << TextField::AutoSize::Right << 1.0;
        // In the scaled rows the text grows in the field's units but the anchor stands in the
        // parent's. At scale 2, a centred box that grows by 10 units must move left by 10, and at
        // scale 0.5 a right-anchored one by 5.
        QTest::newRow("center, scaled") << TextField::AutoSize::Center << 2.0;
        QTest::newRow("right, scaled") << TextField::AutoSize::Right << 0.5;
    }

    void autoSizeKeepsItsAnchor() {
        QFETCH(TextField::AutoSize, mode);
        QFETCH(qreal, scale);
        DisplayNode parent;
        auto* field = new TextField(&parent);
        field->setScaleXY(scale);
        field->setPos(100, 50);
        // Picks the x coordinate that must not move: the left edge, the right edge or the middle,
        // for the mode under test.
        const auto anchorOf = [&](const QRectF& box) {
            return mode == TextField::AutoSize::Left    ? box.left()
                   : mode == TextField::AutoSize::Right ? box.right()
                                                        : box.center().x();
        };
        // The box from before auto size is switched on is the reference for the later comparisons.
        // It is mapped to the parent so that position and scale are both included.
        const QRectF before = field->mapRectToParent(field->boundingRect());
        field->setAutoSize(mode);
        field->setText("short");
        const QRectF shortBox = field->mapRectToParent(field->boundingRect());
        QCOMPARE(anchorOf(shortBox), anchorOf(before));
        field->setHtmlText("<font size='20px'>a much longer line of text</font>");
        const QRectF longBox = field->mapRectToParent(field->boundingRect());
        // Makes sure the box really grew; otherwise an anchor that stays put would prove nothing.
        QVERIFY(longBox.width() > shortBox.width());
        QCOMPARE(longBox.top(), before.top());
        QCOMPARE(anchorOf(longBox), anchorOf(before));
        QCOMPARE(field->fieldWidth(), field->textWidth());
        QCOMPARE(field->fieldHeight(), field->textHeight());
        // Shrinking to an empty text must bring the anchor back to the same place, so no drift
        // builds up over several changes.
        field->setText("");
        QCOMPARE(anchorOf(field->mapRectToParent(field->boundingRect())), anchorOf(before));
    }

    // The text may be wider than the box. It is measured in full, while the box keeps the size it
    // was given.
    void withoutAutoSizeTheBoxStays() {
        TextField field;
        field.setFixedWidth(50);
        field.setFixedHeight(20);
        field.setText("a line far longer than fifty units");
        QCOMPARE(field.boundingRect(), QRectF(0, 0, 50, 20));
        QVERIFY(field.textWidth() > 50);
    }

    void wordWrapBreaksAtTheWidth() {
        TextField field;
        field.setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 15});
        field.setText("one");
        const qreal line = field.textHeight();
        // A plausibility check on the unit used below: one line of 15 pixel text is at least 15
        // high and less than double that.
        QVERIFY(line >= 15 && line < 30);
        field.setAutoSize(TextField::AutoSize::Left);
        field.setWordWrap(true);
        field.setFixedWidth(120);
        field.setText("a few words that will not fit on one line of one hundred and twenty units");
        QVERIFY(field.textWidth() <= 120);
        QVERIFY(field.textHeight() > 2 * line);
        // With wrapping on, auto size adjusts the height alone: the box keeps the full 120 even if
        // the longest line is shorter.
        QCOMPARE(field.fieldWidth(), 120.0);
        QCOMPARE(field.fieldHeight(), field.textHeight());
        // Turning wrapping off must lay out the text already set again, back to a single line
        // wider than 120.
        field.setWordWrap(false);
        QCOMPARE(field.textHeight(), line);
        QVERIFY(field.textWidth() > 120);
    }

    void sizesAreInPixels() {
        TextField field;
        field.setHtmlText("<font size='15px'>Hg</font>");
        const qreal small = field.textHeight();
        const qreal smallWidth = field.textWidth();
        field.setHtmlText("<font size='30px'>Hg</font>");
        // Twice the pixel size should give about twice the height and width. The range from 1.8 to
        // 2.2 leaves room for rounding in font metrics.
        QVERIFY(field.textHeight() > 1.8 * small && field.textHeight() < 2.2 * small);
        QVERIFY(field.textWidth() > 1.8 * smallWidth && field.textWidth() < 2.2 * smallWidth);
    }

    void embeddedFontAndItsBoldName() {
        QVERIFY(QFile::exists(":/fonts/Inter-Regular.otf"));
        QVERIFY(QFile::exists(":/fonts/Inter-Bold.otf"));
        TextField regular;
        regular.setText("Terms of use");
        TextField bold;
        bold.setDefaultFormat({FontLibrary::BOLD_ALIAS, 12});
        bold.setText("Terms of use");
        // QFontInfo describes the font that was actually found, not the one asked for, so a
        // substitute for a missing font would show here.
        const QFontInfo regularInfo(regular.document()->defaultFont());
        const QFontInfo boldInfo(bold.document()->defaultFont());
        QCOMPARE(regularInfo.family(), QStringLiteral("Inter"));
        QCOMPARE(boldInfo.family(), QStringLiteral("Inter"));
        QVERIFY(!regularInfo.bold());
        QVERIFY(boldInfo.bold());
        QVERIFY(bold.textWidth() > regular.textWidth());
    }

    void drawsInItsColours() {
        Stage stage({300, 60});
        auto* field = new TextField(stage.root());
        field->setAutoSize(TextField::AutoSize::Left);
        field->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 30, QColor("#00c000"), true});
        // The last two letters stand outside the font tags and must take the green of the default
        // format.
        field->setHtmlText("<font color='#ff0000'>MM</font><font color='#0000ff'>MM</font>MM");
        const QImage image = renderStage(stage, {300, 60});
        // Only a minimum is asked for, as the exact number of solid pixels depends on how the
        // glyphs are rasterised.
        QVERIFY(countPixels(image, Qt::red) > 20);
        QVERIFY(countPixels(image, Qt::blue) > 20);
        QVERIFY(countPixels(image, QColor("#00c000")) > 20);
        // No letter may fall back to black, which neither the markup nor the default format names.
        QCOMPARE(countPixels(image, Qt::black), 0);
    }

    // A field keeps what it worked out for its text between paints: drawn, then changed, it draws as a
    // field made in the changed state does.
    void aChangeAfterAPaintDrawsAsANewField_data() {
        QTest::addColumn<std::function<void(TextField*)>>("change");
        // Wrapping the lambda in std::function gives the cell exactly the type of the column. A
        // bare lambda would have a type of its own that the table cannot store.
        QTest::newRow("text") << std::function([](TextField* f) { f->setText("Seven likes"); });
        QTest::newRow("markup") << std::function([](TextField* f) { f->setHtmlText("<b>12</b> likes"); });
        QTest::newRow("colour") << std::function([](TextField* f) {
            f->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 20, Qt::red});
        });
        QTest::newRow("size") << std::function([](TextField* f) {
            f->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 26, Qt::black});
        });
        QTest::newRow("alignment") << std::function([](TextField* f) {
            f->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 20, Qt::black, false, Qt::AlignRight});
        });
        QTest::newRow("width") << std::function([](TextField* f) { f->setFixedWidth(90); });
        QTest::newRow("wrap") << std::function([](TextField* f) { f->setWordWrap(false); });
        QTest::newRow("most height") << std::function([](TextField* f) { f->setMaxHeight(30); });
    }

    void aChangeAfterAPaintDrawsAsANewField() {
        QFETCH(std::function<void(TextField*)>, change);
        // Both fields start from this one setup, so the paint before the change is the only
        // difference between them.
        const auto makeField = [](DisplayNode* parent) {
            auto* field = new TextField(parent);
            field->setAutoSize(TextField::AutoSize::Left);
            field->setWordWrap(true);
            field->setFixedWidth(160);
            field->setDefaultFormat({FontLibrary::DEFAULT_FAMILY, 20, Qt::black});
            field->setText("Three hundred and six likes");
            return field;
        };
        Stage changedStage({200, 120});
        TextField* changed = makeField(changedStage.root());
        // This paint is the point of the test: it makes the field work out and keep its layout
        // before the change. Without it, both fields would be new ones.
        const QImage first = renderStage(changedStage, {200, 120});
        change(changed);
        Stage freshStage({200, 120});
        change(makeField(freshStage.root()));
        const QImage expected = renderStage(freshStage, {200, 120});
        // A change that leaves no visible trace would make the comparison below pass without
        // testing anything.
        QVERIFY(expected != first);
        QCOMPARE(renderStage(changedStage, {200, 120}), expected);
    }

    // Settings made in a batch, or given to the field as it is made, end as the same settings made one by
    // one: the box, where it stands, the text kept and the pixels drawn.
    void aBatchEndsAsTheSettingsMadeOneByOne_data() {
        QTest::addColumn<TextField::AutoSize>("mode");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<qreal>("mostHeight");
        QTest::addColumn<QString>("html");
        const QString words =
            QStringLiteral("Sounds of the <b>Old</b> Town &amp; the river at night, told again");
        QTest::newRow("fixed box") << TextField::AutoSize::None << false << 1000.0 << words;
        QTest::newRow("left, wrapped") << TextField::AutoSize::Left << true << 1000.0 << words;
        // The limit of 40 is meant to cut the wrapped text, while the 1000 of the other rows is
        // far above what their text needs.
        QTest::newRow("left, wrapped, cut") << TextField::AutoSize::Left << true << 40.0 << words;
        QTest::newRow("centred") << TextField::AutoSize::Center << false << 1000.0 << words;
        QTest::newRow("right, large") << TextField::AutoSize::Right << false << 1000.0
                                      << QStringLiteral("<font size='30px'>Huge</font>");
        QTest::newRow("centred, empty") << TextField::AutoSize::Center << false << 1000.0 << QString();
    }

    void aBatchEndsAsTheSettingsMadeOneByOne() {
        QFETCH(TextField::AutoSize, mode);
        QFETCH(bool, wrap);
        QFETCH(qreal, mostHeight);
        QFETCH(QString, html);
        const TextFormat format{FontLibrary::DEFAULT_FAMILY, 15, QColor("#1f2937")};
        // The same calls in the same order serve the field set one by one, the batched ones and
        // the one off the stage, so only the way they take effect differs.
        const auto setUp = [&](TextField* field) {
            field->setPos(20, 10);
            field->setFixedWidth(160);
            field->setFixedHeight(24);
            field->setDefaultFormat(format);
            field->setWordWrap(wrap);
            field->setAutoSize(mode);
            field->setMaxHeight(mostHeight);
            field->setHtmlText(html);
        };
        Stage oneByOneStage({200, 120});
        auto* oneByOne = new TextField(oneByOneStage.root());
        setUp(oneByOne);
        const QImage expected = renderStage(oneByOneStage, {200, 120});
        const auto compareWithOneByOne = [&](TextField* field, Stage& stage) {
            // The x of a centred or right-anchored box may be reached in a different number of
            // steps, so a rounding difference is allowed. The other values must match by QCOMPARE.
            QVERIFY(qAbs(field->x() - oneByOne->x()) < 1e-9);
            QCOMPARE(field->y(), oneByOne->y());
            QCOMPARE(field->boundingRect(), oneByOne->boundingRect());
            QCOMPARE(field->text(), oneByOne->text());
            QCOMPARE(renderStage(stage, {200, 120}), expected);
        };
        // Runs once with format and wrapping set by the setters alone and once with both also
        // given to the constructor.
        for (const bool madeInFormat : {false, true}) {
            Stage batchStage({200, 120});
            auto* batched = madeInFormat ? new TextField(format, wrap, batchStage.root())
                                         : new TextField(batchStage.root());
            {
                // The settings take effect when this object goes out of scope, so the inner block
                // has to end before the comparison.
                const TextField::Batch batch(batched);
                setUp(batched);
                // While the batch is open the field still reports no text, which shows that the
                // markup was put off and not applied at once.
                QCOMPARE(batched->text(), QString());
            }
            compareWithOneByOne(batched, batchStage);
        }
        // Off the stage, a field is laid out as it is read or put on the stage, after a first text that
        // another replaced, and whether its size was read before.
        for (const bool readOffStage : {false, true}) {
            Stage laterStage({200, 120});
            auto* later = new TextField(format, wrap);
            // This text is replaced before the field reaches the stage. It must leave no trace in
            // the box or its position.
            later->setHtmlText(QStringLiteral("<b>First</b> text, replaced"));
            setUp(later);
            // Reading the height forces a layout while the field has no stage. Adding it to one
            // afterwards must give the same result as when nothing was read.
            if (readOffStage)
                QCOMPARE(later->fieldHeight(), oneByOne->fieldHeight());
            laterStage.root()->addChild(later);
            compareWithOneByOne(later, laterStage);
        }
    }

    // Text in one format is laid out without a document, the rest in one; each row of the table holds
    // only one format, and the field must look and measure the same as one made to use its document.
    void oneFormatDrawsAsTheDocumentDoes_data() {
        QTest::addColumn<QString>("html");
        // True sends the string to setText(), so tags and ampersands in it are shown as typed.
        // False sends it through the markup reader.
        QTest::addColumn<bool>("plain");
        QTest::addColumn<TextFormat>("format");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<TextField::AutoSize>("mode");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("mostHeight");
        const TextFormat inter{FontLibrary::DEFAULT_FAMILY, 13, QColor("#1f2937")};
        const TextFormat centred{FontLibrary::DEFAULT_FAMILY, 11, Qt::black, false, Qt::AlignHCenter};
        const TextFormat right{FontLibrary::BOLD_ALIAS, 12, QColor("#009cff"), false, Qt::AlignRight};
        // Far more than the texts below need, so it works as no limit.
        const qreal none = 1000;
        using Mode = TextField::AutoSize;
        QTest::newRow("long title, cut")
            << "<font size='15px' color='#d11111'>A Very Long Title That Goes On Across Many Lines</font>"
            << false << inter << true << Mode::Left << 118.3 << 40.0;
        QTest::newRow("word longer than the box")
            << "Supercalifragilistic words" << false << inter << true << Mode::Left << 60.0 << none;
        QTest::newRow("accents and entities")
            << "Caf&eacute; &amp; cr&egrave;me br&ucirc;l&eacute;e &ndash; d&eacute;j&agrave;&nbsp;vu&hellip;"
            << false << centred << false << Mode::Center << 100.0 << none;
        QTest::newRow("emoji, cut") << "Party \U0001F389 time \U0001F389\U0001F389 again and again" << false
                                    << right << true << Mode::Left << 90.0 << 30.0;
        // The ellipsis needs room, so emoji are taken off the end again. Each is two QChars, and
        // both must go together.
        QTest::newRow("emoji taken back for the ellipsis")
            << QString("\U0001F389").repeated(12) << true << inter << true << Mode::Left << 60.0 << 20.0;
        QTest::newRow("right to left") << "<b>\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, "
                                          "\u05DE\u05D4 \u05E9\u05DC\u05D5\u05DE\u05DA</b>"
                                       << false << inter << true << Mode::None << 70.0 << none;
        QTest::newRow("empty") << "" << false << right << false << Mode::Right << 100.0 << none;
        // As plain text, the repeated spaces and the tags must stay as typed, where markup would
        // collapse the spaces and read the tags.
        QTest::newRow("plain spaces kept, box clips")
            << "  two  spaces & <b>tags</b>" << true << inter << false << Mode::None << 80.0 << none;
        QTest::newRow("bold italic, centred")
            << "<i><b>Bold italic</b></i>" << false << centred << true << Mode::None << 90.0 << none;
        QTest::newRow("huge, clipped")
            << "<font size='40px'>Huge</font>" << false << right << false << Mode::None << 50.0 << none;
        QTest::newRow("right edge stays") << "<font color='#00aa00'>Right edge stays</font>" << false << right
                                          << false << Mode::Right << 40.0 << none;
        // A height of 16 cannot hold two lines of 11 pixel text, so the ellipsis has to go into
        // the first.
        QTest::newRow("cut to its first line") << "Only one line fits in here at all" << false << centred
                                               << true << Mode::Center << 70.0 << 16.0;
    }

    void oneFormatDrawsAsTheDocumentDoes() {
        QFETCH(QString, html);
        QFETCH(bool, plain);
        QFETCH(TextFormat, format);
        QFETCH(bool, wrap);
        QFETCH(TextField::AutoSize, mode);
        QFETCH(qreal, width);
        QFETCH(qreal, mostHeight);
        const auto make = [&](Stage& stage, bool readDocument) {
            auto* field = new TextField(format, wrap, stage.root());
            // Asking for the document before there is a text is what makes this field use one, and
            // so turns it into the reference.
            if (readDocument)
                field->document();
            // The batch lasts until the lambda returns, so the caller gets a field whose settings
            // have taken effect.
            const TextField::Batch batch(field);
            field->setPos(20, 10);
            field->setFixedWidth(width);
            field->setFixedHeight(24);
            field->setAutoSize(mode);
            field->setMaxHeight(mostHeight);
            if (plain)
                field->setText(html);
            else
                field->setHtmlText(html);
            return field;
        };
        Stage documentStage({200, 120});
        Stage stage({200, 120});
        const TextField* inDocument = make(documentStage, true);
        const TextField* field = make(stage, false);
        QCOMPARE(field->text(), inDocument->text());
        // Half of a surrogate pair has no UTF-8 form and would come back as a replacement, so the
        // two strings would differ.
        QCOMPARE(QString::fromUtf8(field->text().toUtf8()), field->text()); // no half of a character
        QCOMPARE(field->pos(), inDocument->pos());
        QCOMPARE(field->boundingRect(), inDocument->boundingRect());
        QCOMPARE(field->textWidth(), inDocument->textWidth());
        QCOMPARE(field->textHeight(), inDocument->textHeight());
        QCOMPARE(renderStage(stage, {200, 120}), renderStage(documentStage, {200, 120}));
    }

    // The rows marked false need the full reader: their markup holds more than one format, a break
    // or block, another tag, or white space that HTML would collapse.
    void oneFormatIsReadOnlyFromCharactersInFontBoldAndItalic_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("one");
        QTest::newRow("title") << "<font size='15px' color='#ffffff'>Title &amp; more</font>" << true;
        // Several opening tags before the first character still make one format, and leaving them
        // unclosed does not matter.
        QTest::newRow("bold in font, unclosed") << "<font size='12'><b>x y" << true;
        QTest::newRow("plain words") << "a b" << true;
        // A size of 15.5 is turned down although 15 is accepted: only whole pixel sizes qualify
        // here.
        QTest::newRow("fractional size") << "<font size='15.5px'>x</font>" << false;
        QTest::newRow("two formats") << "a <b>b</b>" << false;
        // The second tag opens after a character has been read, so the text cannot have a single
        // format.
        QTest::newRow("tag after text") << "<b>a</b><i>b</i>" << false;
        QTest::newRow("line break") << "a<br/>b" << false;
        QTest::newRow("paragraph") << "<p>a</p>" << false;
        QTest::newRow("other tag") << "<u>a</u>" << false;
        QTest::newRow("comment") << "<!-- c -->a" << false;
        QTest::newRow("space that collapses") << "a  b" << false;
        QTest::newRow("leading space") << "<b> a</b>" << false;
        QTest::newRow("new line") << "a\nb" << false;
        // There is no character here to carry the format, so even valid tags give no result.
        QTest::newRow("empty in markup") << "<b></b>" << false;
    }

    void oneFormatIsReadOnlyFromCharactersInFontBoldAndItalic() {
        QFETCH(QString, html);
        QFETCH(bool, one);
        // An empty optional means the text needs the document. Only this decision is checked here;
        // the look of the result is compared in the test before.
        QCOMPARE(HtmlSubset::oneFormat(html).has_value(), one);
    }

    // A label on a button must not catch the button's taps unless it is made to.
    void tapsGoToTheNodeThatHoldsIt() {
        Stage stage({200, 100});
        auto* button = new DisplayNode(stage.root());
        // Fills the button's area, so the tapped point lies on something drawn and not just on an
        // empty node.
        new RectNode(200, 100, Qt::gray, button);
        auto* label = new TextField(button);
        label->setText("Tap");
        // The label lies over the rectangle at this point but does not take the mouse by default,
        // so the hit goes to the node that holds both.
        QCOMPARE(stage.hitTarget({5, 5}), button);
        label->setMouseEnabled(true);
        QCOMPARE(stage.hitTarget({5, 5}), label);
    }
};

// Creates the application object that fonts and scenes need, then runs the tests. The generated
// moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(tst_TextField)
#include "tst_TextField.moc"

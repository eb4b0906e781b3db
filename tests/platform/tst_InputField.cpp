/*
 * Drives text fields on a real stage with synthetic keys and presses, and checks text, events,
 * focus and drawing. Window builds the stage and makes its scene active; keys go to the view, so
 * they reach whichever field has the focus, and a test must set the focus before it types. The
 * character filter is also checked alone, by patterns listing what they let in and what they
 * refuse.
 */
#include "platform/CharacterFilter.h"
#include "platform/DisplayEvent.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/StageView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace {
// A window whose scene is active, so its focused field takes the keys sent to the view.
struct Window {
    Window() : stage({300, 100}) {
        // Without this event the scene would not count as active, and a field given the focus
        // would get no keys from the view.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(stage.scene(), &activate);
    }
    // The field becomes a child of the stage's root, at the origin. A second one lies over the
    // first unless the test moves it.
    InputField* addField() {
        auto* field = new InputField(stage.root());
        field->setFixedWidth(200);
        field->setFixedHeight(30);
        return field;
    }
    void type(const QString& keys) { QTest::keyClicks(stage.view(), keys); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(stage.view(), key, modifiers);
    }
    Stage stage;
};
} // namespace

class tst_InputField : public QObject {
    Q_OBJECT
private slots:
    void restrictPatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("refused");
        QTest::newRow("null allows all") << QString() << "aZ9 -^\n"
                                         << "";
        QTest::newRow("empty allows none") << QString("") << ""
                                           << "aZ9 -";
        // A dash between two characters makes a range, but the last one has nothing after it and
        // stands for itself.
        QTest::newRow("ranges") << "a-zA-Z0-9 @._-"
                                << "qQ5 @._-"
                                << "!#+,\u00e9";
        QTest::newRow("digits") << "0-9"
                                << "0189"
                                << "a.-";
        // A caret at the start begins with everything allowed, and what follows is taken away.
        QTest::newRow("leading caret refuses") << "^0-9"
                                               << "a.-"
                                               << "05";
        // The caret turns allowing into refusing midway: a to z come in, then m is taken out
        // again. A is refused because nothing ever let it in.
        QTest::newRow("caret inside refuses from there") << "a-z^m"
                                                         << "alz"
                                                         << "mA";
        QTest::newRow("escapes") << "a\\-z\\^\\\\"
                                 << "a-z^\\"
                                 << "bq";
        QTest::newRow("dash at the start") << "-a"
                                           << "-a"
                                           << "b";
    }

    void restrictPatterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, allowed);
        QFETCH(QString, refused);
        const CharacterFilter filter(pattern);
        for (const QChar c : allowed)
            QVERIFY2(filter.allows(c), qPrintable(QString(c)));
        for (const QChar c : refused)
            QVERIFY2(!filter.allows(c), qPrintable(QString(c)));
    }

    void typingHoldsToRestrictAndLimit_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone digits") << "0-9" << 0 << "+1 (555) 01a"
                                      << "155501";
        QTest::newRow("email characters") << "a-zA-Z0-9 @._-" << 0 << "Jo.e-x@m_l.com!#"
                                          << "Jo.e-x@m_l.com";
        QTest::newRow("limit") << QString() << 4 << "abcdef"
                               << "abcd";
        // Refused characters do not use up the limit: 1, 2 and 3 come in past the letters, and 4
        // is one too many. Were the letters counted, typing would end at 12.
        QTest::newRow("both") << "0-9" << 3 << "1a2b3c4"
                              << "123";
        QTest::newRow("nothing allowed") << QString("") << 0 << "abc"
                                         << "";
    }

    void typingHoldsToRestrictAndLimit() {
        QFETCH(QString, pattern);
        QFETCH(int, maxChars);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Window window;
        InputField* field = window.addField();
        field->setRestrict(pattern);
        field->setMaxChars(maxChars);
        window.stage.setFocus(field);
        window.type(typed);
        QCOMPARE(field->text(), text);
    }

    // The pattern and the limit bind the user's typing, not the program: letters, more than two
    // characters and a line break all stay. The HTML form turns entities into characters and br
    // into a line break, and keeps a bare ampersand as it is.
    void codeMaySetAnyText() {
        InputField field;
        field.setRestrict("0-9");
        field.setMaxChars(2);
        field.setText("abc\ndef");
        QCOMPARE(field.text(), QStringLiteral("abc\ndef"));
        field.setHtmlText("Trinidad &amp; Tobago, St. Kitts & Nevis<br/>x");
        QCOMPARE(field.text(), QStringLiteral("Trinidad & Tobago, St. Kitts & Nevis\nx"));
    }

    void changeComesForEachUserEdit() {
        Window window;
        InputField* field = window.addField();
        field->setRestrict("0-9");
        int changes = 0;
        // The listener sits on the root and not on the field, so the count also shows that the
        // event bubbles.
        window.stage.root()->addEventListener(DisplayEvent::CHANGE, this, [&](Event&) { ++changes; });
        field->setText("12");
        QCOMPARE(changes, 0);
        window.stage.setFocus(field);
        // The x is refused and changes nothing, so three keys make two events.
        window.type("3x4");
        QCOMPARE(changes, 2);
        // Moving the cursor is no edit. The text is 1234 by now, and Home puts the cursor before
        // the 1 that Delete takes.
        window.press(Qt::Key_Left);
        window.press(Qt::Key_Home);
        QCOMPARE(changes, 2);
        window.press(Qt::Key_Delete);
        QCOMPARE(changes, 3);
        QCOMPARE(field->text(), QStringLiteral("234"));
    }

    void lineBreaksOnlyWhenMultiline() {
        Window window;
        InputField* single = window.addField();
        window.stage.setFocus(single);
        window.type("a");
        // Return is swallowed in a single-line field: it adds nothing, and the b typed after it
        // still arrives.
        window.press(Qt::Key_Return);
        window.type("b");
        QCOMPARE(single->text(), QStringLiteral("ab"));
        InputField* multi = window.addField();
        multi->setMultiline(true);
        window.stage.setFocus(multi);
        window.type("a");
        window.press(Qt::Key_Return);
        window.type("b");
        QCOMPARE(multi->text(), QStringLiteral("a\nb"));
    }

    void pasteComesInAsFilteredPlainText() {
        Window window;
        InputField* field = window.addField();
        field->setRestrict("0-9 ");
        window.stage.setFocus(field);
        // The clipboard takes ownership of the data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setText("12 ab 34");
        data->setHtml("<b>12</b> <img src='/nowhere.png'> 34");
        QGuiApplication::clipboard()->setMimeData(data);
        // The pattern drops the letters but keeps the space on either side of them, which leaves
        // two spaces between 12 and 34.
        window.press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("12  34"));
    }

    void focusMovesByPressAndByCode() {
        Window window;
        InputField* first = window.addField();
        InputField* second = window.addField();
        // The fields are 30 high, so at 50 the second is clear of the first and the press at (10,
        // 10) can only meet the first.
        second->setY(50);
        QStringList log;
        for (auto [field, name] : {std::pair{first, "first"}, std::pair{second, "second"}}) {
            field->addEventListener(DisplayEvent::FOCUS_IN, this,
                                    [&log, name](Event&) { log << QString("%1+").arg(name); });
            field->addEventListener(DisplayEvent::FOCUS_OUT, this,
                                    [&log, name](Event&) { log << QString("%1-").arg(name); });
        }
        int bubbled = 0;
        window.stage.root()->addEventListener(DisplayEvent::FOCUS_IN, this, [&](Event&) { ++bubbled; });
        window.stage.pointerPress({10, 10});
        window.stage.pointerRelease({10, 10});
        QCOMPARE(window.stage.focus(), first);
        window.type("a");
        window.stage.setFocus(second);
        window.type("b");
        // With no field in focus the c must go nowhere; the texts compared below would show it.
        window.stage.setFocus(nullptr);
        window.type("c");
        // The field losing the focus hears of it before the next one gains it. Clearing the focus
        // gives a loss alone, so only two gains bubble to the root.
        QCOMPARE(log, (QStringList{"first+", "first-", "second+", "second-"}));
        QCOMPARE(bubbled, 2);
        QCOMPARE(first->text(), QStringLiteral("a"));
        QCOMPARE(second->text(), QStringLiteral("b"));
    }

    // The box is the art's; a focused field draws only its text and cursor.
    void aFocusedFieldDrawsNoFrame() {
        Window window;
        InputField* field = window.addField();
        // Moved away from the corner, the field leaves pixel (5, 5) uncovered to serve as the
        // background colour.
        field->setPos(20, 20);
        window.stage.setFocus(field);
        window.type("abc");
        const QImage shot = window.stage.view()->grab().toImage();
        const QRgb background = shot.pixel(5, 5);
        // Qt's frame runs along the edges of the editor's box, above the glyphs.
        const QRect editor = field->childItems().first()->sceneBoundingRect().toRect();
        int marked = 0;
        // The right edge of a QRect is its last pixel, so it is included.
        for (int x = editor.left(); x <= editor.right(); ++x)
            marked += shot.pixel(x, editor.top()) != background ? 1 : 0;
        // At most the cursor, one pixel wide, reaches that edge.
        QVERIFY2(marked <= 1, qPrintable(QString::number(marked)));
    }

    // Taken off the display with the focus and put back: focus by code reaches it again.
    void aFieldPutBackTakesTheFocusAgain() {
        Window window;
        auto* panel = new DisplayNode(window.stage.root());
        auto* field = new InputField(panel);
        window.stage.setFocus(field);
        window.type("ab");
        // Removing the panel does not delete it; the same panel goes back with the field and its
        // text still inside.
        window.stage.root()->removeChild(panel);
        window.stage.root()->addChild(panel);
        window.stage.setFocus(field);
        window.type("c");
        QCOMPARE(field->text(), QStringLiteral("abc"));
        // Taken off the display first, the panel belongs to no parent and is deleted here.
        window.stage.root()->removeChild(panel);
        delete panel;
    }

    void aLongLineKeepsTheCursorInView() {
        Window window;
        InputField* field = window.addField();
        field->setFixedWidth(40);
        window.stage.setFocus(field);
        window.type("a line much longer than the box");
        // Gives null when there is no child, so the check below fails cleanly instead of reading
        // past the list.
        QGraphicsItem* text = field->childItems().value(0);
        QVERIFY(text);
        // In the field's coordinates the text runs out on the left while its end stays within two
        // pixels of the field's width of 40. Home brings it back to zero.
        const QRectF shown = text->mapRectToParent(text->boundingRect());
        QVERIFY(shown.left() < 0);
        QVERIFY(qAbs(shown.right() - 40) < 2);
        window.press(Qt::Key_Home);
        QCOMPARE(text->x(), 0.0);
    }
};

QTEST_MAIN(tst_InputField)
#include "tst_InputField.moc"

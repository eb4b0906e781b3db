/*
 * Runs the contact page on a virtual-time stage against a local content server and checks its
 * layout, form checks, country suggestions and mail sending. Window supplies the stage, the client
 * and the globals the page reads, and turns gestures into pointer and key events at the centre of
 * a node. A test opens a page, drives it through those helpers and then reads the page's own
 * fields, the global CONTACT texts or the server's record of mails and requests. Fades, slides and
 * the mail timeout move on with Ticker::advance, while file loading and network answers need the
 * real event loop, hence the waits and runFrames. The server lives for the whole run and its mails
 * add up, so tests compare with a count taken beforehand.
 */
#include "CatalogueState.h"
#include "ContentServerFixture.h"
#include "GlobalVarContainer.h"
#include "LogCapture.h"
#include "OpenReplies.h"
#include "RunLoop.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "ZUVEvent.h"
#include "platform/FileRoots.h"
#include "platform/InputField.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Symbol.h"
#include "platform/SymbolLibrary.h"
#include "platform/SystemBrowser.h"
#include "platform/TextField.h"
#include "platform/Ticker.h"
#include "screens/ContactScreen.h"
#include "utilities/KineticScroller.h"
#include "utilities/PhpUtility.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The layout expectations are shares of this size: 0.1 of the width is 54, 0.8 is 432, and 10.0 *
// H / 960 is exactly 10.
constexpr int W = 540;
constexpr int H = 960;
constexpr double HEADER = 90;

// A window with the content server's client, in which contact pages open as Main opens them.
struct Window {
    // The activation event goes straight to the scene, so that fields can take focus and keys
    // without waiting for the window system to activate a window. The globals receive plain
    // pointers to members of this object, so a page may use them only while the window lives.
    explicit Window(const QString& path) : stage(QSize(W, H)) {
        Ticker::instance().useVirtualTime();
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(stage.scene(), &activate);
        GlobalVarContainer::PATH = path;
        GlobalVarContainer::ScreenW = W;
        GlobalVarContainer::ScreenH = H;
        GlobalVarContainer::HEADER_HEIGHT = HEADER;
        GlobalVarContainer::MainStage = &stage;
        GlobalVarContainer::PHP_UTIL = client.get();
    }
    // The page goes first, while the stage it stands on and the client it may have a request with
    // still exist.
    ~Window() {
        page.reset();
        GlobalVarContainer::HEADER_HEIGHT = 0;
    }

    // A new page, on the window; waits until it is laid out when its texts can be read.
    ContactScreen* open(bool waitForTexts = true) {
        // The new page is built before the assignment destroys the previous one, so pointers from
        // an earlier open() are dead once this returns.
        page = std::make_unique<ContactScreen>();
        stage.root()->addChild(page.get());
        // A set hero is the sign that the texts have arrived and the page is laid out. The wait is
        // in real time; after 5 s without a hero the caller gets null, though the page stays open.
        if (waitForTexts && !QTest::qWaitFor([this] { return page->hero != nullptr; }, 5000))
            return nullptr;
        return page.get();
    }

    // Computed from where the node stands at the moment of the call, so it stays right when the
    // page has slid or scrolled.
    static QPointF centreOf(DisplayNode* node) { return node->mapToScene(node->contentBounds().center()); }
    void press(DisplayNode* node) { stage.pointerPress(centreOf(node)); }
    void tap(DisplayNode* node) {
        stage.pointerPress(centreOf(node));
        stage.pointerRelease(centreOf(node));
    }
    // The pointer over the node, a press, a move of dy, and the release where the pointer then is.
    void drag(DisplayNode* node, double dy) {
        // Taken once before the press: the page may move with the drag, and a centre worked out
        // again would no longer lie dy from the start.
        const QPointF from = centreOf(node);
        stage.pointerMove(from);
        stage.pointerPress(from);
        stage.pointerMove(from + QPointF(0, dy));
        stage.pointerRelease(from + QPointF(0, dy));
    }
    // Keys go through the view to the focused input, so filters and suggestions react to each
    // character, and text is added to what the field holds. With empty keys the call only moves
    // the focus.
    void type(Symbol* field, const QString& keys) {
        stage.setFocus(ContactScreen::inputOf(field));
        QTest::keyClicks(stage.view(), keys);
    }
    void fill(const QStringList& texts) {
        // This order differs from the one on the page, where country and email come before phone.
        // VALID, the test rows and the indexes used with them all follow the order here.
        const QList<Symbol*> order{page->nameField,    page->phoneField,   page->emailField,
                                   page->countryField, page->subjectField, page->messageField};
        // value() gives an empty string past the end, so a short list clears the remaining fields:
        // {"Ann"} sets the name and empties the other five.
        for (int i = 0; i < order.size(); ++i)
            ContactScreen::inputOf(order[i])->setText(texts.value(i));
    }
    // The message line's markup holds the message as it stands.
    bool shows(const QString& message) const {
        // The angle brackets make the message match a whole run of text, not a part of a longer
        // one. Only the text is examined: a message that has faded out still counts as shown, so
        // visibility is checked through alpha.
        return page->mssgTxt->htmlText().contains(">" + message + "<");
    }
    // Names come in the order of page->fields(), which expected lists must follow; there the
    // subject comes before the country.
    QStringList alerts() const {
        QStringList shown;
        for (Symbol* field : page->fields())
            if (field->child("icon_alert")->isVisible())
                shown << field->name();
        return shown;
    }

    // Members are destroyed in reverse, so the client outlives the stage and the page. Moving it
    // below them would let a page outlive its client.
    std::unique_ptr<PhpUtility> client = std::make_unique<PhpUtility>();
    Stage stage;
    std::unique_ptr<ContactScreen> page;
};

// The message carries a line break and an ampersand, so a mail that arrives unchanged also shows
// that both survive the encoding of the request.
const QStringList VALID{"Ann Lee",  "4915550123", "ann.lee@example.org",
                        "Atlantis", "Hello",      "Two\nlines & more"};

using RunLoop::runFrames;
} // namespace

class tst_ContactScreen : public QObject {
    Q_OBJECT
    ContentServerFixture server;
    QTemporaryDir folder;

    // Messages the server has been sent, answered or held.
    int mailsSent() const {
        // Counts requests in the log rather than stored mails, so a request that a fault keeps
        // from being answered is included. The pattern expects a query string after the script
        // name.
        return int(server.requestLog().filter(QRegularExpression("^POST /sendmail\\.php\\?")).size());
    }

private slots:
    void initTestCase() {
        QVERIFY(server.start());
        QVERIFY(folder.isValid());
        SymbolLibrary::setFolder(QString(TestPaths::binDir) + "/data/art");
    }
    void init() {
        resetGlobalState();
        // Set again for each test, because one of them points the application folder at a place
        // without files.
        FileRoots::setApplicationFolder(QString(TestPaths::binDir) + "/data");
        // Drops an opener left by an earlier test, which may hold a reference to a local list of
        // that test.
        SystemBrowser::setOpener({});
    }
    void cleanup() { resetGlobalState(); }

    void readsThePackagedTextsOnceAndLaysThePageOut() {
        Window window(server.baseUrl());
        LogCapture log;
        ContactScreen* page = window.open();
        QVERIFY(page);
        QCOMPARE(log.count("LOADING: contact.xml"), 1);
        QVERIFY(GlobalVarContainer::CONTACT.has_value());
        const QStringList countries = GlobalVarContainer::CONTACT->value("Countries").toStringList();
        QCOMPARE(countries.size(), 206);
        QCOMPARE(countries.first(), "United States");
        // Entries keep the white space of the packaged text, and one is nothing but a line break.
        // Later tests rely on this: candidates hold the raw entry, while rows and the filled field
        // show it trimmed.
        QVERIFY(countries.contains(" Afghanistan"));
        QVERIFY(countries.contains("\n Aruba"));
        QVERIFY(countries.contains("\n"));
        QVERIFY(countries.contains(" Cote d'Ivoire"));
        QVERIFY(countries.contains(" Antigua & Barbuda"));
        QVERIFY(page->hero->textField("address_txt")->htmlText().contains("<br/>"));

        // The fields under one another, from 0.1 of the width, the name field 0.8 of it wide.
        const QList<DisplayNode*> column{page->hero,         page->nameField,  page->countryField,
                                         page->emailField,   page->phoneField, page->subjectField,
                                         page->messageField, page->mssgTxt,    page->btnSubmit};
        // Each element must start strictly below the bottom edge of the one before it, so touching
        // or overlapping neighbours fail.
        for (int i = 1; i < column.size(); ++i) {
            QCOMPARE(column[i]->x(), 0.1 * W);
            QVERIFY2(column[i]->y() > column[i - 1]->y() + column[i - 1]->height(),
                     qPrintable(column[i]->name()));
        }
        QCOMPARE(page->nameField->width(), 0.8 * W);
        QCOMPARE(page->btnSubmit->scaleX(), page->nameField->scaleX());
        // The close button spans 486 to 540, so it ends at the right edge.
        QCOMPARE(page->closeBtn->x(), 0.9 * W);
        QCOMPARE(page->closeBtn->width(), 0.1 * W);
        QCOMPARE(page->screenHolder->child("back")->height(),
                 page->btnSubmit->y() + page->btnSubmit->height() + 10.0 * H / 960);
        QVERIFY(window.alerts().isEmpty());

        // The second page of the run reads no file and is laid out at once, with the same texts.
        log.clear();
        // Copied out now, because the next open() destroys the page that holds it.
        const QString address = page->hero->textField("address_txt")->htmlText();
        ContactScreen* second = window.open(false);
        QVERIFY(second->hero != nullptr);
        QCOMPARE(second->hero->textField("address_txt")->htmlText(), address);
        // Gives a load that was merely put off the chance to appear in the log before the count.
        runFrames(2);
        QCOMPARE(log.count("LOADING:"), 0);
    }

    void anUnreadableFileLeavesABlankPageThatCloses() {
        // The subfolder does not exist yet, so the read fails. It must be set before the page
        // opens, as that is when the file is looked for.
        FileRoots::setApplicationFolder(folder.filePath("empty"));
        Window window(server.baseUrl());
        ContactScreen* page = window.open(false);
        runFrames(10);
        QVERIFY(page->hero == nullptr);
        // CONTACT has to stay unset after a failed read, since a filled value would keep later
        // pages from reading the file.
        QVERIFY(!GlobalVarContainer::CONTACT.has_value());
        int closes = 0;
        page->addEventListener(ZUVEvent::CLOSE_SCREEN, this, [&closes](Event&) { ++closes; });
        // The press alone closes the page; no release is sent.
        window.press(page->closeBtn);
        QCOMPARE(closes, 1);

        // The next opening tries again.
        put(folder.filePath("empty/contact.xml"),
            contentOf(QString(TestPaths::binDir) + "/data/contact.xml"));
        QVERIFY(window.open());
    }

    // Each row holds the six texts in the order of fill(), the one message expected and the fields
    // that show an alert icon. The icons are independent of the message: several can show at once,
    // and a failed check may show none.
    void theChecksRunInOrderAndTheFirstFailureSpeaks_data() {
        QTest::addColumn<QStringList>("form");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("alerts");
        auto with = [](int field, const QString& text) {
            QStringList form = VALID;
            form[field] = text;
            return form;
        };
        QTest::newRow("name of one blank")
            << with(0, " ") << "Please enter your name" << QStringList{"nameField"};
        QTest::newRow("empty name") << with(0, "") << "Please enter your name" << QStringList{"nameField"};
        // Seven digits fail the check but raise no icon, whereas the three digits in the next row
        // do. Eight digits pass, as the test of a valid form shows.
        QTest::newRow("phone of 7 digits")
            << with(1, "1234567") << "Please enter a valid phone number" << QStringList{};
        QStringList nameAndPhone = with(0, "");
        nameAndPhone[1] = "123";
        QTest::newRow("name and phone")
            << nameAndPhone << "Please enter your name" << QStringList{"nameField", "phoneField"};
        // The message speaks for the email, the first of the three to fail, yet the icons mark
        // only the subject and the country: a wrong email has none.
        QStringList threeWrong = with(2, "Ann@Example.org");
        threeWrong[3] = " ";
        threeWrong[4] = "";
        QTest::newRow("email, country and subject")
            << threeWrong << "Please enter a valid email" << QStringList{"subjectField", "countryField"};
        QTest::newRow("message") << with(5, "") << "Please enter a valid message" << QStringList{};
    }
    void theChecksRunInOrderAndTheFirstFailureSpeaks() {
        QFETCH(QStringList, form);
        QFETCH(QString, message);
        QFETCH(QStringList, alerts);
        Window window(server.baseUrl());
        QVERIFY(window.open());
        server.clearLog();
        window.fill(form);
        window.tap(window.page->btnSubmit);
        QVERIFY(window.shows(message));
        QCOMPARE(window.page->mssgTxt->alpha(), 1.0);
        QCOMPARE(window.alerts(), alerts);
        // A failed check must leave the button active, or the user could not correct the form and
        // submit again.
        QVERIFY(window.page->SUBMIT_ACTIVE);
        // Everything stays as typed.
        QCOMPARE(ContactScreen::inputOf(window.page->nameField)->text(), form[0]);
        // Lets a request sent by mistake get under way, so that the two zero counts mean
        // something.
        runFrames(5);
        QCOMPARE(openRepliesOf(*window.client), 0);
        QCOMPARE(mailsSent(), 0);
    }

    // 3 s after it shows, a check's message fades out over 1 s; a new message cancels the pending fade
    // and waits its own 3 s.
    void aMessageFadesAfterThreeSeconds() {
        Window window(server.baseUrl());
        QVERIFY(window.open());
        Ticker& ticker = Ticker::instance();
        window.tap(window.page->btnSubmit);
        ticker.advance(2000);
        // Leaves the phone empty, so the second tap passes the name check and stops at the next
        // one with a different message.
        window.fill({"Ann"});
        window.tap(window.page->btnSubmit);
        QVERIFY(window.shows("Please enter a valid phone number"));
        // This is 4.5 s after the first tap and 2.5 s after the second. The first message's fade
        // would have ended at 4 s, so full alpha shows it was cancelled. The second fade runs from
        // 5 s to 6 s, and the next step reaches 6.1 s.
        ticker.advance(2500);
        QCOMPARE(window.page->mssgTxt->alpha(), 1.0);
        ticker.advance(1600);
        QCOMPARE(window.page->mssgTxt->alpha(), 0.0);
    }

    void thePhoneTakesDigitsOnly() {
        Window window(server.baseUrl());
        QVERIFY(window.open());
        window.type(window.page->phoneField, "+49 (30) 12ab34");
        QCOMPARE(ContactScreen::inputOf(window.page->phoneField)->text(), "49301234");
    }

    void aPhoneButtonCallsTheNumberWithoutItsFirstDot() {
        QList<QUrl> opened;
        SystemBrowser::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        Window window(server.baseUrl());
        QVERIFY(window.open());
        window.tap(window.page->hero->symbol("btn_phone_1"));
        window.tap(window.page->hero->symbol("btn_phone_2"));
        // Only one dot is taken out, so the two later ones remain in the address that is opened.
        QCOMPARE(opened, (QList<QUrl>{QUrl("tel:1800.555.0142"), QUrl("tel:1415.555.0187")}));
    }

    void theCountryFieldSuggestsEntriesOfTheList() {
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        Ticker& ticker = Ticker::instance();
        InputField* country = ContactScreen::inputOf(page->countryField);

        // Focus slides the page to where the country field is near the top.
        window.type(page->countryField, "");
        ticker.advance(1100);
        // The holder's offset and the field's own position add up to 20, which is where the
        // field's top ends up.
        QCOMPARE(page->screenHolder->y(), 20.0 - page->countryField->y());

        // Two characters dim the other fields and suggest nothing.
        window.type(page->countryField, "Ar");
        // Suggestions start at three characters; the dimming starts earlier.
        QVERIFY(page->rows.isEmpty());
        for (Symbol* field : {page->nameField, page->emailField, page->phoneField, page->subjectField,
                              page->messageField, page->btnSubmit})
            QCOMPARE(field->alpha(), 0.5);
        QCOMPARE(page->countryField->alpha(), 1.0);

        window.type(page->countryField, "u");
        // The query is kept in lower case and compared without regard to case, so "Aru" finds both
        // Aruba and Belarus. The coloured part of a row keeps the capitals of the entry itself.
        QCOMPARE(page->word, "aru");
        QCOMPARE(page->candidates, (QStringList{"\n Aruba", " Belarus"}));
        QCOMPARE(page->rows.size(), 2);
        Symbol* row = page->rows.first();
        QCOMPARE(row->textField("title_txt")->htmlText(), "<font color='#009cff'>Aru</font>ba");
        QCOMPARE(page->rows[1]->textField("title_txt")->htmlText(), "Bel<font color='#009cff'>aru</font>s");
        QCOMPARE(row->width(), page->countryField->width());
        // The list hangs directly from the field: the top of the first row meets the bottom edge
        // of the field in scene coordinates.
        QCOMPARE(
            row->mapToScene(QPointF()).y(),
            page->countryField->mapToScene(QPointF(0, page->countryField->contentBounds().bottom())).y());

        // Back to two characters: no suggestions, still dimmed.
        QTest::keyClick(window.stage.view(), Qt::Key_Backspace);
        QVERIFY(page->rows.isEmpty());
        QCOMPARE(page->nameField->alpha(), 0.5);

        // Every entry that holds the query, in list order, however many.
        country->setText("");
        window.type(page->countryField, "an");
        window.type(page->countryField, "d");
        QCOMPARE(page->candidates,
                 (QStringList{" Andorra", " Cayman Islands", "\n Finland", "\n Greenland", " Iceland",
                              " Ireland", " Marshall Islands", " Netherlands", " New Zealand", " Poland",
                              " Rwanda", "\n Solomon Islands", " Switzerland", " Thailand", " Uganda"}));
        QCOMPARE(page->rows.size(), page->candidates.size());
        QCOMPARE(page->rows[1]->y(), page->rows[0]->height());

        // The tapped entry fills the field as the list shows it; the email field takes the focus.
        window.tap(page->rows[2]);
        // The third candidate is "\n Finland"; the line break and the blank are gone in the field.
        QCOMPARE(country->text(), "Finland");
        QCOMPARE(window.stage.focus(), ContactScreen::inputOf(page->emailField));
        QVERIFY(page->rows.isEmpty());
        QCOMPARE(page->nameField->alpha(), 1.0);
        QCOMPARE(page->btnSubmit->alpha(), 1.0);
        // Picking moved the focus off the country field, which sends the page back to its top; 600
        // ms is enough for that slide.
        ticker.advance(600);
        QCOMPARE(page->screenHolder->y(), 0.0);
    }

    // A blank in the query matches across two words, and then nothing is coloured.
    void aQueryWithABlankMatchesTwoWords() {
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        // The query spans the last letter of "San" and the first of "Marino". No single word
        // contains it, so the row's markup is the bare name.
        window.type(page->countryField, "n m");
        QCOMPARE(page->candidates, QStringList{" San Marino"});
        QCOMPARE(page->rows.first()->textField("title_txt")->htmlText(), "San Marino");
    }

    // "&" and "'" in a name show and fill the field as themselves.
    void namesWithAmpersandsAndApostrophesStayWhole() {
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        window.type(page->countryField, "& b");
        QCOMPARE(page->candidates, QStringList{" Antigua & Barbuda"});
        QCOMPARE(page->rows.first()->textField("title_txt")->text(), "Antigua & Barbuda");
        window.tap(page->rows.first());
        QCOMPARE(ContactScreen::inputOf(page->countryField)->text(), "Antigua & Barbuda");

        window.type(page->countryField, "");
        // Picking filled the field with a whole name; without clearing it, the next keys would
        // become part of that name instead of a new query.
        ContactScreen::inputOf(page->countryField)->setText("");
        window.type(page->countryField, "d'i");
        QCOMPARE(page->rows.first()->textField("title_txt")->text(), "Cote d'Ivoire");
    }

    void aTapThatEndsADragNeitherSubmitsNorPicks() {
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        // The form is empty, so a submit would show the message about the name at once. An alpha
        // of 0 therefore proves that the release was taken as the end of a drag.
        window.drag(page->btnSubmit, -10);
        QVERIFY(page->scroller->IS_DRAGGING());
        QCOMPARE(page->mssgTxt->alpha(), 0.0);

        window.type(page->countryField, "spa");
        QCOMPARE(page->rows.size(), 1);
        // Separates the two drags, so that the second is judged on its own movement of 5 and not
        // on what is left of the first.
        runFrames(200);
        window.drag(page->rows.first(), -5);
        QCOMPARE(page->rows.size(), 1);
        QCOMPARE(ContactScreen::inputOf(page->countryField)->text(), "spa");
    }

    // The mail reaches the server as typed, untrimmed; the thank-you stays and the button stays dead.
    void aValidFormReachesTheServerAsTyped() {
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        const int before = int(server.mails().size());
        // A name of two blanks, a phone of 8 digits and a country of no list pass.
        QStringList form = VALID;
        // These sit just past the limits: one blank is refused as a name and two are accepted,
        // seven digits are refused and eight are accepted.
        form[0] = "  ";
        form[1] = "12345678";
        form[3] = " Atlantis ";
        window.fill(form);
        window.tap(page->btnSubmit);
        // The button dims and goes dead on the tap itself, before any answer, so a second tap
        // cannot send the mail twice.
        QCOMPARE(page->btnSubmit->alpha(), 0.4);
        QVERIFY(!page->SUBMIT_ACTIVE);
        QTRY_VERIFY(window.shows(ContactScreen::THANK_YOU));
        QCOMPARE(page->mssgTxt->alpha(), 1.0);
        const QList<QStringList> mails = server.mails();
        QCOMPARE(mails.size(), before + 1);
        // The server records the country before the email, so form[3] stands ahead of form[2]
        // here.
        QCOMPARE(mails.last(), (QStringList{form[0], form[1], form[3], form[2], form[4], form[5]}));

        window.tap(page->btnSubmit);
        // Longer than the 3 s wait and 1 s fade of a check's message, so a thank-you treated the
        // same way would have vanished by now.
        Ticker::instance().advance(5000);
        runFrames(5);
        QCOMPARE(server.mails().size(), before + 1);
        QVERIFY(window.shows(ContactScreen::THANK_YOU));
        QCOMPARE(page->btnSubmit->alpha(), 0.4);
    }

    // The second column says whether the button comes back to life. After an empty answer the page
    // reports the issue but stays locked, unlike after the other failures.
    void aFailedSendSaysSoAndCanBeSentAgain_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("answersAgain");
        QTest::newRow("server error") << "500" << true;
        QTest::newRow("connection refused") << "refuse" << true;
        QTest::newRow("malformed answer") << "malformed" << true;
        QTest::newRow("no answer") << "stall" << true;
        QTest::newRow("empty answer") << "empty" << false;
    }
    void aFailedSendSaysSoAndCanBeSentAgain() {
        QFETCH(QString, mode);
        QFETCH(bool, answersAgain);
        Window window(server.baseUrl());
        ContactScreen* page = window.open();
        QVERIFY(page);
        QVERIFY(server.setFault("sendmail.php", mode));
        const int sent = mailsSent();
        window.fill(VALID);
        window.tap(page->btnSubmit);
        if (mode == "stall") {
            // The time runs out while the server holds the request.
            QTRY_COMPARE(mailsSent(), sent + 1);
            // The limit runs on virtual time, so the test need not sit through it. At 100 ms
            // before the limit no issue may show; the next 200 ms pass the limit by 100.
            Ticker::instance().advance(PhpUtility::MAIL_TIMEOUT_S * 1000 - 100);
            runFrames(1);
            QVERIFY(!window.shows(ContactScreen::ISSUE));
            Ticker::instance().advance(200);
        }
        QTRY_VERIFY(window.shows(ContactScreen::ISSUE));
        QVERIFY(server.clearFaults());
        QCOMPARE(page->SUBMIT_ACTIVE, answersAgain);
        QCOMPARE(page->btnSubmit->alpha(), answersAgain ? 1.0 : 0.4);
        // What was typed survives a failure, which is why the second tap below can send the same
        // form without filling it again.
        QCOMPARE(ContactScreen::inputOf(page->messageField)->text(), VALID.last());
        if (!answersAgain)
            return;

        const int before = int(server.mails().size());
        window.tap(page->btnSubmit);
        QTRY_VERIFY(window.shows(ContactScreen::THANK_YOU));
        QCOMPARE(server.mails().size(), before + 1);
    }

    void anAnswerAfterTheCloseChangesNothing() {
        Window window(server.baseUrl());
        QVERIFY(window.open());
        const int before = int(server.mails().size());
        QVERIFY(server.setFault("sendmail.php", "stall"));
        const int sent = mailsSent();
        window.fill(VALID);
        window.tap(window.page->btnSubmit);
        // The request must have reached the server before the page goes, otherwise the close would
        // not fall in the middle of a send.
        QTRY_COMPARE(mailsSent(), sent + 1);
        window.page.reset();
        // Let through, the request is sent again and answered, for a page that is gone.
        QVERIFY(server.clearFaults());
        QTRY_COMPARE(server.mails().size(), before + 1);
        runFrames(20);
        // Passes the mail timeout as well, so both ways a send can end, by answer and by time
        // running out, get their chance after the page is destroyed. Nothing is compared
        // afterwards: a callback that still used the page would touch a deleted object.
        Ticker::instance().advance(PhpUtility::MAIL_TIMEOUT_S * 1000 + 100);
        runFrames(20);
    }
};

// The generated moc source is included after this because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(tst_ContactScreen)
#include "tst_ContactScreen.moc"

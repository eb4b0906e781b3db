/*
 * Builds a scrolling contact page from texts that are either kept from an earlier opening or read
 * from a file. The parts are placed from top to bottom, and several take their place from the one
 * before, so the order of the calls matters. Typing in the country field drives a suggestion list,
 * and picking a row fills the field. A submitted form passes validation first and then goes to a
 * shared client, which answers either by an event or by a failure callback. SUBMIT_ACTIVE keeps a
 * second submission out while an answer is awaited.
 */
#include "screens/ContactScreen.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/DisplayEvent.h"
#include "platform/InputField.h"
#include "platform/PointerEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/SystemBrowser.h"
#include "platform/TextField.h"
#include "platform/Tween.h"
#include "screens/PageTitle.h"
#include "utilities/EmailForm.h"
#include "utilities/KineticScroller.h"
#include "utilities/PhpUtility.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/TitleHighlight.h"
#include "utilities/XMLUtil.h"
#include "utilities/XMLUtilityEvent.h"
#include "utilities/XmlParser.h"

#include <QDebug>
#include <QUrl>
#include <cmath>

namespace {
constexpr double CLOSE_SIZE_SHARE = 0.1;
constexpr double FIELD_WIDTH_SHARE = 0.8;
constexpr double FORM_X_SHARE = 0.1;
constexpr double FIELD_GAP = 10;
constexpr double SUBMIT_GAP = 20;
constexpr double COUNTRY_TOP_GAP = 20;
constexpr double DIMMED = 0.5;
constexpr double SENT_ALPHA = 0.4;
constexpr double FOCUS_SLIDE_SECONDS = 1;
constexpr double PICK_SLIDE_SECONDS = 0.5;
const QString PHONE_PROPERTY = QStringLiteral("phoneNumber");

double bottomOf(const DisplayNode* node) {
    return node->y() + node->height();
}

// A missing element gives a null child, whose text is empty, so an incomplete file leaves blanks
// instead of failing.
QString textOf(const QDomElement& root, const QString& name) {
    return root.firstChildElement(name).text();
}

// Entries begin with blanks and line breaks as the file has them; they are shown without.
QString shown(const QString& entry) {
    return entry.trimmed().toHtmlEscaped();
}
} // namespace

ContactScreen::ContactScreen()
    : m_width(GlobalVarContainer::ScreenW), m_height(GlobalVarContainer::ScreenH),
      m_unitX(m_width / DESIGN_WIDTH), m_unitY(m_height / DESIGN_HEIGHT) {
    setName(QStringLiteral("ContactScreen"));
    m_whiteBack = Symbol::create(QStringLiteral("WhiteBack"), this);
    m_whiteBack->setWidth(m_width);
    m_whiteBack->setHeight(m_height);

    screenHolder = Symbol::create(QStringLiteral("Contact_Page"), this);
    // The symbol arrives with its parts laid out at their design places. They are hidden here, and
    // the show methods turn visible the ones they have placed.
    for (int i = 0; i < screenHolder->numChildren(); ++i)
        screenHolder->childAt(i)->setVisible(false);
    DisplayNode* back = screenHolder->child(QStringLiteral("back"));
    back->setVisible(true);
    back->setPos(0, 0);
    back->setWidth(m_width);
    back->setHeight(m_height);

    closeBtn = Symbol::create(QStringLiteral("Btn_Back"), screenHolder);
    closeBtn->setWidth(CLOSE_SIZE_SHARE * m_width);
    closeBtn->setHeight(CLOSE_SIZE_SHARE * m_width);
    closeBtn->setPos((1 - CLOSE_SIZE_SHARE) * m_width, 0);
    closeBtn->setMouseChildren(false);
    closeBtn->setHandCursor(true);
    closeBtn->addEventListener(PointerEvent::MOUSE_DOWN, this, &ContactScreen::onClose);

    // Texts kept from an earlier opening are used at once; the return leaves this page without a
    // listener for the file.
    if (GlobalVarContainer::CONTACT) {
        contact = *GlobalVarContainer::CONTACT;
        ShowContact();
        return;
    }
    // Registered before the load starts, so that the answer is heard however soon it comes.
    XMLUtil::addEventListener(XMLUtilityEvent::XML_LOADED, this, &ContactScreen::onContactLoaded);
    XMLUtil::LoadMXL(QStringLiteral("contact.xml"));
}

ContactScreen::~ContactScreen() {
    // The page may be closed before the file has been read, and XMLUtil, being static, outlives
    // it.
    XMLUtil::removeEventListener(XMLUtilityEvent::XML_LOADED, this, &ContactScreen::onContactLoaded);
    stopWaitingForAnswer();
}

void ContactScreen::onContactLoaded(Event&) {
    // XML_LOADED is not tied to one file. A page that went on listening would build itself again
    // at the next load.
    XMLUtil::removeEventListener(XMLUtilityEvent::XML_LOADED, this, &ContactScreen::onContactLoaded);
    const QDomElement root = XMLUtil::myXML.documentElement();
    // Country entries are split at commas only and keep their surrounding blanks. An empty element
    // gives a list with one empty entry, which GoSearch passes over.
    contact = {{QStringLiteral("Title"), textOf(root, QStringLiteral("title"))},
               {QStringLiteral("Desc"), textOf(root, QStringLiteral("desc"))},
               {QStringLiteral("Address"), textOf(root, QStringLiteral("address"))},
               {QStringLiteral("Phone_1"), textOf(root, QStringLiteral("phone1"))},
               {QStringLiteral("Phone_2"), textOf(root, QStringLiteral("phone2"))},
               {QStringLiteral("Countries"), textOf(root, QStringLiteral("countries")).split(',')}};
    GlobalVarContainer::CONTACT = contact;
    ShowContact();
}

// Sizes in design units are taken to the nearest whole pixel, halves up.
double ContactScreen::fontSize(double designSize) const {
    // At a width of 810 the unit is 1.5, so size 15 becomes 22.5 and comes out as 23.
    return std::floor(designSize * m_unitX + 0.5);
}

QString ContactScreen::sized(double designSize, const QString& html) const {
    return QStringLiteral("<font size='%1px'>").arg(fontSize(designSize)) + html + QStringLiteral("</font>");
}

InputField* ContactScreen::inputOf(Symbol* field) {
    return field->inputField(QStringLiteral("inputTxt"));
}

QList<Symbol*> ContactScreen::fields() const {
    return {nameField, emailField, phoneField, subjectField, messageField, countryField};
}

// The hero is placed by the description's height and the form by the hero's bottom, so these steps
// can't be swapped. The scroller and the submit listener come last, when the content and the
// button exist.
void ContactScreen::ShowContact() {
    showTitle();
    showDescription();
    showHero();
    showForm();
    scroller = new KineticScroller(KineticScroller::row(KineticScroller::Owner::ContactScreen), screenHolder,
                                   screenHolder, this);
    scroller->SetupDragging();
    btnSubmit->addEventListener(PointerEvent::CLICK, this, &ContactScreen::onSubmit);
}

void ContactScreen::showTitle() {
    Symbol* title = PageTitle::create(QStringLiteral("CONTACT ZUV"), int(fontSize(30)), screenHolder);
    // Under the close button.
    screenHolder->addChildAt(title, screenHolder->childIndex(closeBtn));
}

void ContactScreen::showDescription() {
    Symbol* desc = Symbol::create(QStringLiteral("TermsText"), screenHolder);
    // showHero looks the description up by this name to measure it.
    desc->setName(QStringLiteral("desc"));
    TextField* text = desc->textField(QStringLiteral("title_txt"));
    text->setFixedWidth(0.9 * m_width);
    text->setHtmlText(sized(15, contact.value(QStringLiteral("Desc")).toString()));
    desc->setPos(0.05 * m_width, 0.1 * m_height);
    desc->setCacheAsBitmap(true);
}

void ContactScreen::showHero() {
    hero = screenHolder->symbol(QStringLiteral("hero"));
    hero->setVisible(true);
    hero->setWidth(m_width);
    // The width is set first; copying the resulting horizontal scale keeps the picture's
    // proportions.
    hero->setScaleY(hero->scaleX());
    const DisplayNode* desc = screenHolder->childByName(QStringLiteral("desc"));
    // In a window of 540 by 960 with a description 200 high, this gives 96 + 200 + 10 = 306.
    hero->setPos(0, 0.1 * m_height + desc->height() + 10 * m_unitX);
    hero->textField(QStringLiteral("address_txt"))
        ->setHtmlText(contact.value(QStringLiteral("Address")).toString());
    const QStringList numbers{contact.value(QStringLiteral("Phone_1")).toString(),
                              contact.value(QStringLiteral("Phone_2")).toString()};
    const QStringList buttons{QStringLiteral("btn_phone_1"), QStringLiteral("btn_phone_2")};
    for (int i = 0; i < buttons.size(); ++i) {
        Symbol* button = hero->symbol(buttons[i]);
        button->textField(QStringLiteral("title_txt"))->setHtmlText(numbers[i].toHtmlEscaped());
        // The plain number travels with the button, because the label holds an escaped HTML form
        // of it. onDialPhone reads it back under the same key.
        button->setProperty(PHONE_PROPERTY.toUtf8(), numbers[i]);
        button->setMouseChildren(false);
        button->setHandCursor(true);
        button->addEventListener(PointerEvent::CLICK, this, &ContactScreen::onDialPhone);
    }
}

void ContactScreen::showForm() {
    nameField = screenHolder->symbol(QStringLiteral("nameField"));
    countryField = screenHolder->symbol(QStringLiteral("countryField"));
    emailField = screenHolder->symbol(QStringLiteral("emailField"));
    phoneField = screenHolder->symbol(QStringLiteral("phoneField"));
    subjectField = screenHolder->symbol(QStringLiteral("subjectField"));
    messageField = screenHolder->symbol(QStringLiteral("messageField"));
    btnSubmit = screenHolder->symbol(QStringLiteral("btnSubmit"));
    mssgTxt = screenHolder->textField(QStringLiteral("mssg_txt"));

    // Fitting the name field to the width yields the scale that the other fields and the button
    // then share.
    nameField->setWidth(FIELD_WIDTH_SHARE * m_width);
    const double scale = nameField->scaleX();
    double top = bottomOf(hero);
    // Stacks the parts downwards, with top holding the bottom of the last one placed. At a height
    // of 960, a field ending at 400 puts the next one at 410.
    for (DisplayNode* node : QList<DisplayNode*>{nameField, countryField, emailField, phoneField,
                                                 subjectField, messageField, mssgTxt}) {
        // The message line is not scaled, since its font size already contains the width unit and
        // would be enlarged twice.
        if (node != mssgTxt)
            node->setScaleXY(scale);
        node->setVisible(true);
        node->setPos(FORM_X_SHARE * m_width, top + FIELD_GAP * m_unitY);
        top = bottomOf(node);
    }
    // A blank line is put in instead of no text, and before the button is placed, since the
    // button's position comes from this field's bottom.
    mssgTxt->setHtmlText(sized(15, QStringLiteral("&nbsp;")));
    mssgTxt->setAlpha(0);
    btnSubmit->setScaleXY(scale);
    btnSubmit->setVisible(true);
    btnSubmit->setPos(FORM_X_SHARE * m_width, bottomOf(mssgTxt) + SUBMIT_GAP * m_unitY);
    btnSubmit->setMouseChildren(false);
    btnSubmit->setHandCursor(true);

    setLabel(nameField, QStringLiteral("Name"));
    setLabel(countryField, QStringLiteral("Country"));
    setLabel(emailField, QStringLiteral("Email"));
    setLabel(phoneField,
             QStringLiteral("Phone <font size='12px'>(numbers only and include country code)</font>"));
    setLabel(subjectField, QStringLiteral("Subject"));
    for (Symbol* field : fields())
        field->child(QStringLiteral("icon_alert"))->setVisible(false);
    inputOf(phoneField)->setRestrict(QStringLiteral("0-9"));

    // Done once the button has its place, because the background has to reach past the end of the
    // form.
    screenHolder->child(QStringLiteral("back"))->setHeight(bottomOf(btnSubmit) + FIELD_GAP * m_unitY);

    rowHolder = new DisplayNode(screenHolder);
    InputField* country = inputOf(countryField);
    country->addEventListener(DisplayEvent::FOCUS_IN, this, &ContactScreen::onShowField);
    country->addEventListener(DisplayEvent::CHANGE, this, &ContactScreen::onDetectSearch);
}

void ContactScreen::setLabel(Symbol* field, const QString& html) {
    TextField* label = field->textField(QStringLiteral("title_txt"));
    label->setHtmlText(html);
    label->setMouseEnabled(false);
}

// Country suggestions

void ContactScreen::onShowField(DisplayEvent&) {
    // Moves the whole holder so that the country field stops just below the top edge, leaving room
    // for suggestions. At a height of 960 with the field at 500, the target is 20 - 500 = -480.
    slideHolderTo(COUNTRY_TOP_GAP * m_unitY - countryField->y(), FOCUS_SLIDE_SECONDS);
}

void ContactScreen::slideHolderTo(double y, double seconds) {
    TweenVars vars;
    vars.to = {{"y", y}};
    Tween::to(screenHolder, seconds, std::move(vars));
}

void ContactScreen::onDetectSearch(DisplayEvent&) {
    rowHolder->setY(bottomOf(countryField));
    dimOtherFields(DIMMED);
    // Searching starts at the third character: "un" clears the rows, "uni" looks for matches.
    if (inputOf(countryField)->text().length() > 2)
        GoSearch();
    else
        ClearRows();
}

// The country field is left out, so it stays as it is while its neighbours are dimmed or restored.
void ContactScreen::dimOtherFields(double alpha) {
    for (Symbol* field : {nameField, emailField, phoneField, subjectField, messageField})
        field->setAlpha(alpha);
    // A sent form's button keeps its own look.
    if (SUBMIT_ACTIVE)
        btnSubmit->setAlpha(alpha);
}

void ContactScreen::GoSearch() {
    // Both sides are compared in lower case, and a match may lie anywhere in the entry: "land"
    // finds "Finland" as well as "Iceland".
    word = inputOf(countryField)->text().toLower();
    candidates.clear();
    for (const QString& entry : contact.value(QStringLiteral("Countries")).toStringList())
        if (!entry.trimmed().isEmpty() && entry.toLower().contains(word))
            candidates.append(entry);
    CreateRows();
}

void ContactScreen::CreateRows() {
    // The old rows must go first, because the size of the list decides where the next row is put.
    ClearRows();
    for (const QString& entry : candidates) {
        Symbol* row = Symbol::create(QStringLiteral("ContactRow"), rowHolder);
        row->textField(QStringLiteral("title_txt"))
            ->setHtmlText(TitleHighlight::HiliteTitle(shown(entry), word));
        row->setWidth(countryField->width());
        row->setScaleY(row->scaleX());
        // The row is appended only after this, so the size counts the rows above it. With rows 40
        // high they land at 0, 40 and 80.
        row->setPos(countryField->x(), rows.size() * row->height());
        row->setMouseChildren(false);
        row->setHandCursor(true);
        // The entry is kept as it was listed, apart from the highlighted label, so a pick can
        // restore its text.
        row->setProperty("entry", entry);
        row->addEventListener(PointerEvent::CLICK, this, &ContactScreen::onRowClicked);
        rows.append(row);
    }
}

void ContactScreen::ClearRows() {
    for (Symbol* row : std::as_const(rows)) {
        rowHolder->removeChild(row);
        // Deletion is put off because a row's own click handler leads here, and that row is still
        // in use until the handler returns.
        row->deleteLater();
    }
    rows.clear();
}

void ContactScreen::onRowClicked(PointerEvent& e) {
    // A press that turned into a scroll is not a pick.
    if (scroller->IS_DRAGGING())
        return;
    auto* row = dynamic_cast<DisplayNode*>(e.currentTarget());
    if (!row)
        return;
    // Undoes the slide made when the country field gained focus.
    slideHolderTo(0, PICK_SLIDE_SECONDS);
    inputOf(countryField)->setHtmlText(shown(row->property("entry").toString()));
    if (Stage* stage = GlobalVarContainer::MainStage)
        stage->setFocus(inputOf(emailField));
    ClearRows();
    dimOtherFields(1);
}

void ContactScreen::onDialPhone(PointerEvent& e) {
    auto* button = dynamic_cast<DisplayNode*>(e.currentTarget());
    if (!button)
        return;
    QString number = button->property(PHONE_PROPERTY.toUtf8()).toString();
    const qsizetype dot = number.indexOf('.');
    if (dot >= 0)
        number.remove(dot, 1);
    SystemBrowser::open(QUrl(QStringLiteral("tel:") + number));
}

// The form

void ContactScreen::onSubmit(PointerEvent&) {
    // The flag is checked as well as the drag. After an answer from the server it stays false,
    // whatever the answer says; only a failed exchange sets it again.
    if (!SUBMIT_ACTIVE || scroller->IS_DRAGGING())
        return;
    if (validateForm())
        sendForm();
}

// All six checks run; the first that fails writes its message, each later one shows its field's icon.
bool ContactScreen::validateForm() {
    struct Check {
        Symbol* field;
        bool passes;
        QString message;
    };
    // The order here decides which message wins and differs from that of fields(). A phone number
    // needs at least 8 characters: 7 fail, 8 pass.
    const QList<Check> checks{
        {nameField, GlobalVarContainer::Validate(inputOf(nameField)->text()),
         QStringLiteral("Please enter your name")},
        {phoneField, inputOf(phoneField)->text().length() > 7,
         QStringLiteral("Please enter a valid phone number")},
        {emailField, GlobalVarContainer::isValidEmail(inputOf(emailField)->text()),
         QStringLiteral("Please enter a valid email")},
        {countryField, GlobalVarContainer::Validate(inputOf(countryField)->text()),
         QStringLiteral("Please enter a valid country")},
        {subjectField, GlobalVarContainer::Validate(inputOf(subjectField)->text()),
         QStringLiteral("Please enter a valid subject")},
        {messageField, GlobalVarContainer::Validate(inputOf(messageField)->text()),
         QStringLiteral("Please enter a valid message")},
    };
    // Icons left by the previous attempt are cleared before the new results are shown.
    for (Symbol* field : fields())
        field->child(QStringLiteral("icon_alert"))->setVisible(false);
    bool failed = false;
    // With phone and email wrong, the phone message appears and only the email icon is lit. With
    // name and email wrong, the name message appears and both icons are lit.
    for (const Check& check : checks) {
        if (check.passes)
            continue;
        if (!failed)
            showMessage(check.message, true);
        // The name's icon shows with its message; the others' only after an earlier failure.
        if (failed || check.field == nameField)
            check.field->child(QStringLiteral("icon_alert"))->setVisible(true);
        failed = true;
    }
    return !failed;
}

void ContactScreen::showMessage(const QString& text, bool fades) {
    // A fade still waiting from an earlier message would otherwise dim the new one. The pointer
    // turns null by itself once the tween object is gone.
    if (m_messageFade)
        m_messageFade->kill();
    Tween::killTweensOf(mssgTxt);
    mssgTxt->setHtmlText(sized(15, text.toHtmlEscaped()));
    mssgTxt->setAlpha(1);
    // Without a fade the text stays until another message replaces it, as the outcome of a
    // submission does.
    if (!fades)
        return;
    TweenVars vars;
    vars.to = {{"alpha", 0.0}};
    // The text stands for 3 seconds and fades during the fourth.
    vars.delay = MESSAGE_SECONDS;
    m_messageFade = Tween::to(mssgTxt, FADE_SECONDS, std::move(vars));
}

void ContactScreen::sendForm() {
    PhpUtility* client = GlobalVarContainer::PHP_UTIL;
    // With no client nothing is sent, and the button stays active for another try.
    if (!client) {
        showMessage(ISSUE, false);
        return;
    }
    // Switched off before the request goes out, so that a second click can't send the form twice.
    setSubmitActive(false);
    // The values are matched by position, in the order name, phone, country, email, subject,
    // message, which is neither that of fields() nor that of the page.
    const EmailForm form{inputOf(nameField)->text(),    inputOf(phoneField)->text(),
                         inputOf(countryField)->text(), inputOf(emailField)->text(),
                         inputOf(subjectField)->text(), inputOf(messageField)->text()};
    client->addEventListener(PhpUtilityEvent::PXML_LOADED, this, &ContactScreen::onEmailSent);
    // Set before the request, so that a failure reported from within the call already finds the
    // client to stop listening to.
    m_client = client;
    // The callback may come after the page has been destroyed; the guarded pointer is null by then
    // and the call is dropped.
    client->SendEmail(form, [page = QPointer(this)] {
        if (page)
            page->onEmailFailed();
    });
}

void ContactScreen::setSubmitActive(bool active) {
    SUBMIT_ACTIVE = active;
    // An active button is dimmed with the other fields during a country search.
    btnSubmit->setAlpha(active ? nameField->alpha() : SENT_ALPHA);
    btnSubmit->setMouseEnabled(active);
}

void ContactScreen::stopWaitingForAnswer() {
    // The guarded pointer is null if the client was destroyed first or if nothing is awaited, so
    // this can run more than once, also from the destructor.
    if (m_client)
        m_client->removeEventListener(PhpUtilityEvent::PXML_LOADED, this, &ContactScreen::onEmailSent);
    m_client = nullptr;
}

void ContactScreen::onEmailSent(Event&) {
    // Read before stopWaitingForAnswer, which clears the client that holds the answer. Any text
    // other than exactly "success" counts as not sent.
    const bool sent = m_client && XmlParser::data(m_client->myXML).text() == QLatin1String("success");
    stopWaitingForAnswer();
    qCInfo(lcClient).noquote() << (sent ? "EMAIL SENT" : "EMAIL NOT SENT");
    showMessage(sent ? THANK_YOU : ISSUE, false);
}

// Nothing reached the server, or nothing came back that could be read: what was typed stays, and the
// form can be sent again.
void ContactScreen::onEmailFailed() {
    stopWaitingForAnswer();
    qCInfo(lcClient).noquote() << "EMAIL FAILED";
    showMessage(ISSUE, false);
    setSubmitActive(true);
}

void ContactScreen::onClose(PointerEvent&) {
    dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
}

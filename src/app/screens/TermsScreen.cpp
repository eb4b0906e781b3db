/*
 * Builds the page in two stages: backing and close button at once, title and scrolling body when
 * the text is there. The text is kept in GlobalVarContainer::TERMS, so a later opening goes
 * straight to ShowTerms, while the first waits for the XML_LOADED event and reaches it through
 * onTermsLoaded. ShowTerms measures the filled body to find how far it can be dragged, then hands
 * it to a KineticScroller.
 */
#include "screens/TermsScreen.h"

#include "AppLogging.h"
#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/RectNode.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"
#include "screens/PageTitle.h"
#include "utilities/KineticScroller.h"
#include "utilities/XMLUtil.h"
#include "utilities/XMLUtilityEvent.h"

#include <QDebug>
#include <cmath>

namespace {
constexpr double TEXT_X_SHARE = 0.05;
constexpr double TEXT_WIDTH_SHARE = 0.9;
constexpr double BODY_Y_SHARE = 0.1;
constexpr double CLOSE_SIZE_SHARE = 0.1;
constexpr double LIST_INDENT_EMS = 2.8;
// Stored as part of TERMS, so the space after the last line is there on later openings as well.
const QString LINE_BREAKS = QStringLiteral("<br/><br/><br/>");

int scaledSize(double designSize, double windowWidth) {
    // Adding 0.5 before floor rounds halves up: a design size of 15 in a window 450 wide is 12.5
    // and becomes 13.
    return int(std::floor(designSize * windowWidth / TermsScreen::DESIGN_WIDTH + 0.5));
}

QString sized(int size, const QString& html) {
    return QStringLiteral("<font size='%1px'>").arg(size) + html + QStringLiteral("</font>");
}
} // namespace

TermsScreen::TermsScreen()
    : sw(GlobalVarContainer::ScreenW), sh(GlobalVarContainer::ScreenH), TermsY(BODY_Y_SHARE * sh),
      screenHolder(new DisplayNode(this)), closeBtn(Symbol::create(QStringLiteral("Btn_Back"))) {
    setName(QStringLiteral("TermsScreen"));
    CreateBack();
    // The close button comes at once, so that the page can be left even when its text never comes.
    addCloseButton();
    if (!GlobalVarContainer::TERMS.isEmpty()) {
        ShowTerms();
        return;
    }
    // The listener goes on before the load is asked for, so that the event cannot be missed.
    XMLUtil::addEventListener(XMLUtilityEvent::XML_LOADED, this, &TermsScreen::onTermsLoaded);
    XMLUtil::LoadMXL(QStringLiteral("terms.xml"));
}

// The page may be destroyed before its text arrives; XMLUtil would then still hold a handler of a
// dead object.
TermsScreen::~TermsScreen() {
    XMLUtil::removeEventListener(XMLUtilityEvent::XML_LOADED, this, &TermsScreen::onTermsLoaded);
}

int TermsScreen::titleFontSize(double windowWidth) {
    return scaledSize(30, windowWidth);
}

int TermsScreen::bodyFontSize(double windowWidth) {
    return scaledSize(15, windowWidth);
}

void TermsScreen::CreateBack() {
    new RectNode(sw, sh, Qt::white, screenHolder);
}

void TermsScreen::addCloseButton() {
    closeBtn->setParent(this);
    // The button is a child of the page and not of screenHolder, so the title and body added to
    // the holder later stay beneath it.
    addChild(closeBtn);
    closeBtn->setWidth(CLOSE_SIZE_SHARE * sw);
    closeBtn->setHeight(CLOSE_SIZE_SHARE * sw);
    closeBtn->setPos(sw - closeBtn->width(), 0);
    closeBtn->setMouseChildren(false);
    closeBtn->setHandCursor(true);
    closeBtn->addEventListener(PointerEvent::MOUSE_DOWN, this, &TermsScreen::onClose);
}

void TermsScreen::onTermsLoaded(Event&) {
    XMLUtil::removeEventListener(XMLUtilityEvent::XML_LOADED, this, &TermsScreen::onTermsLoaded);
    GlobalVarContainer::TERMS =
        XMLUtil::myXML.documentElement().firstChildElement(QStringLiteral("terms")).text() + LINE_BREAKS;
    ShowTerms();
}

void TermsScreen::ShowTerms() {
    titleLabel = PageTitle::create(QStringLiteral("TERMS OF USE"), titleFontSize(sw), screenHolder);

    termsTxt = Symbol::create(QStringLiteral("TermsText"), screenHolder);
    TextField* body = termsTxt->textField(QStringLiteral("title_txt"));
    body->setFixedWidth(TEXT_WIDTH_SHARE * sw);
    // Room for two-digit item numbers at any text size.
    body->setListIndent(LIST_INDENT_EMS * bodyFontSize(sw));
    body->setHtmlText(sized(bodyFontSize(sw), GlobalVarContainer::TERMS));
    termsTxt->setCacheAsBitmap(true);
    termsTxt->setPos(TEXT_X_SHARE * sw, TermsY);

    bodyMask = Symbol::create(QStringLiteral("Btn_Black"), screenHolder);
    bodyMask->setWidth(sw);
    bodyMask->setHeight((1 - BODY_Y_SHARE) * sh);
    bodyMask->setPos(0, BODY_Y_SHARE * sh);
    termsTxt->setMask(bodyMask);

    // With sh at 1000 and a body 1500 high, overflow is 1500 - 900 = 600, and RECT runs from y
    // -500 to 100. At -500 the body's end meets the window's bottom. The text and its width must
    // be set before this is measured.
    const double overflow = termsTxt->height() - (1 - BODY_Y_SHARE) * sh;
    RECT = QRectF(TEXT_X_SHARE * sw, TermsY - overflow, 0, overflow);
    SetupDragging();
}

void TermsScreen::SetupDragging() {
    KineticScroller::Row row = KineticScroller::row(KineticScroller::Owner::TermsScreen);
    // The page's own friction replaces the one in the shared row of settings.
    row.friction = friction;
    scroller = new KineticScroller(row, termsTxt, screenHolder, this);
    scroller->SetupDragging();
}

void TermsScreen::onClose(PointerEvent&) {
    qCInfo(lcSwitcher).noquote() << "CLOSING TERMS";
    dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
}

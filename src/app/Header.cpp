/*
 * Turns presses on the header art into calls on the screen switcher or, for back, into an event of
 * its own. The constructor looks up the art's children by name and wires them through one helper.
 * The switcher is fetched from the shared state at each press, because Main replaces it on a
 * reload; while there is none, the press does nothing.
 */
#include "Header.h"

#include "GlobalVarContainer.h"
#include "MainInterface.h"
#include "ZUVEvent.h"
#include "platform/PointerEvent.h"
#include "platform/Symbol.h"

Header::Header() : m_base(Symbol::create("Header_Base", this)) {
    btnBack = button("btnBack", &Header::onBack);
    btn_downloads = button("btn_downloads", &Header::onDownloads);
    btn_likes = button("btn_likes", &Header::onLikes);
    btn_sideMenu = button("btn_sideMenu", &Header::onSideMenu);
    btn_search = button("btn_search", &Header::onSearch);
    wifi_icon = m_base->child("wifi_icon");
    wifi_icon->setVisible(false);
}

// The name must be a child of the art, as the node is used without a check.
DisplayNode* Header::button(const QString& name, void (Header::*onPress)(Event&)) {
    DisplayNode* node = m_base->child(name);
    node->setHandCursor(true);
    node->addEventListener(PointerEvent::MOUSE_DOWN, this, onPress);
    return node;
}

QSizeF Header::designSize() const {
    return m_base->designSize();
}

void Header::OffLineMode(bool offline) {
    // The back button is left out of the list, so it stays in both modes.
    for (DisplayNode* networkButton : {btn_downloads, btn_likes, btn_sideMenu, btn_search})
        networkButton->setVisible(!offline);
    wifi_icon->setVisible(offline);
}

void Header::onBack(Event&) {
    dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
}

void Header::onDownloads(Event&) {
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->ShowDownloadsScreen(GlobalVarContainer::DOWNLOADS_ARRAY, true);
}

void Header::onLikes(Event&) {
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->ShowDownloadsScreen(GlobalVarContainer::LIKED_VIDEOS, false);
}

void Header::onSideMenu(Event&) {
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->ShowSideBar();
}

void Header::onSearch(Event&) {
    if (MainInterface* switcher = GlobalVarContainer::MAIN_INTERFACE)
        switcher->ShowSearchBar();
}

#pragma once

#include "platform/DisplayNode.h"

class Event;
class Symbol;

// The top bar, drawn by the art symbol Header_Base: back, downloads, likes, side menu and search
// buttons, which answer on press, and the no-connection mark. Back raises "Close Screen" on the header;
// the other buttons go to the screen switcher.
class Header : public DisplayNode {
    Q_OBJECT
public:
    Header();

    // Offline hides the four buttons that need the network and shows the no-connection mark.
    void OffLineMode(bool offline);
    // The size the art was drawn for, in design units.
    QSizeF designSize() const;

    DisplayNode* btnBack;
    DisplayNode* btn_downloads;
    DisplayNode* btn_likes;
    DisplayNode* btn_sideMenu;
    DisplayNode* btn_search;
    DisplayNode* wifi_icon;

private:
    DisplayNode* button(const QString& name, void (Header::*onPress)(Event&));
    void onBack(Event& e);
    void onDownloads(Event& e);
    void onLikes(Event& e);
    void onSideMenu(Event& e);
    void onSearch(Event& e);

    Symbol* m_base;
};

#pragma once

#include "platform/DisplayNode.h"
#include "taxonomies/Taxonomy.h"

#include <QList>

class Event;
class KineticScroller;
class Symbol;

// The side menu, drawn by Side_Menu: a home bar, the three section titles of the home screen's segment
// blocks, a two-column grid with one button for each server segment (the categories the user sees), and
// Contact and Terms at the bottom. A title or a category records its taxonomy in CurrTax and raises
// "Taxonomy Selected"; the close button raises "Close Screen". Built once, from the window size, the
// segments, the catalogue and the section taxonomies of that moment.
class SideMenu : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double BUTTON_DESIGN_HEIGHT = 57;
    // Section titles never get shorter than this, in design units, however many categories there are.
    static constexpr double MIN_TITLE_HEIGHT = 24;

    SideMenu();

    // Whether the category grid scrolls, because the titles at their least height leave it no room.
    bool gridScrolls() const { return m_gridScroller != nullptr; }

    TaxonomyPtr CurrTax;
    Symbol* art;
    DisplayNode* back;
    Symbol* btn_close;
    Symbol* btn_home;
    DisplayNode* homeButton;
    QList<Symbol*> sectionTitles;
    QList<DisplayNode*> segLines;
    DisplayNode* grid;
    QList<Symbol*> categoryButtons;
    DisplayNode* btn_Contact;
    DisplayNode* btn_Terms;

private:
    void init();
    void layOutFrame();
    void buildGrid();
    void layOutTitles();
    void scrollGridIfTooTall();
    void bindSectionTitle(DisplayNode* title);
    void answerOnPress(DisplayNode* node, void (SideMenu::*onPress)(Event&));
    void onGoTax(Event& e);
    void onCategoryTapped(Event& e);
    void onGoHome(Event& e);
    void onContact(Event& e);
    void onTerms(Event& e);
    void onClose(Event& e);

    double m_windowWidth;
    double m_width;
    double m_height;
    double m_unit;
    // Close button's height, Contact's height.
    double m_closeHeight = 0;
    double m_bottomHeight = 0;
    KineticScroller* m_gridScroller = nullptr;
};

#pragma once

#include "VideoData.h"
#include "platform/DisplayNode.h"

#include <QList>
#include <QString>

class Event;
class InputField;
class KineticScroller;
class RectNode;
class Symbol;
class TextField;

// The search overlay, drawn by Search_Bar. Every keystroke that leaves more than two characters scans
// the whole catalogue for the typed text in the videos' search words and lists the matches, one row
// each, with the match coloured in the title and a line saying where it was found; a tapped row opens its
// video. The rows scroll in a masked band under the search box. Raises "Close Screen" when the close
// button is pressed. Built once; reopening shows it as it was left.
class SearchBar : public DisplayNode {
    Q_OBJECT
public:
    SearchBar();

    // Each video, in order, with a search word that holds word (in lower case) anywhere.
    static QList<VideoDataPtr> matchingVideos(const QList<VideoDataPtr>& videos, const QString& word);

    // Gives the keyboard focus to the field; the query, its results and the scroll position stay.
    void SetSearch();
    bool IS_DRAGGING() const;
    // Matches listed; their rows are built as they first come into the band.
    int listedCount() const { return int(m_listed.size()); }

    QString word;
    QList<VideoDataPtr> candidates;
    QList<Symbol*> rows;
    DisplayNode* rowHolder;
    Symbol* art;
    Symbol* btn_Close;
    Symbol* searchBox;
    InputField* searchText;
    DisplayNode* sText;
    TextField* resultText;
    DisplayNode* wLine;
    KineticScroller* scroller;
    // Top of the rows band.
    double R = 0;

private:
    void layOut();
    void onDetectSearch(Event& e);
    void GoSearch();
    void CreateRows();
    void ClearRows();
    void buildRowsInBand();
    Symbol* buildRow(int index);
    void onRowClicked(Event& e);
    void onClose(Event& e);

    const QList<VideoDataPtr>& m_videos;
    // The videos the rows list, kept while candidates empty at each opening.
    QList<VideoDataPtr> m_listed;
    // Gives the rows holder the height of the whole list before every row is built.
    RectNode* m_extent;
    double m_width;
    double m_height;
    double m_unit;
    double m_rowScale = 1;
    double m_rowPitch = 0;
};

#pragma once

#include <QString>

// The app's HTML subset, turned into rich text that Qt's text document reads as meant. Kept: <font>
// with size (pixels, with or without "px") and color (#rrggbb), <br/>, <p>, <ol>, <ul>, <li>, <b>, <i>
// and the entities &amp; &lt; &gt; &quot; &apos; &nbsp; &#NN; &#xNN;. Every other tag is dropped with
// its text kept, and no attribute but those two survives, so the result names no resource.
class HtmlSubset {
public:
    static QString toRichText(const QString& html);
    // Plain text as markup of the subset: special characters escaped, line breaks as <br/>.
    static QString fromPlainText(const QString& text);
};

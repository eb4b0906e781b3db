/*
 * Places a page's heading: a Title_Label scaled with the window, whose text field gets the
 * opposite scale before the text is written.
 */
#include "screens/PageTitle.h"

#include "GlobalVarContainer.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"

namespace {
constexpr double DESIGN_WIDTH = 540;
constexpr double POSITION_SHARE = 0.05;
constexpr double WIDTH_SHARE = 0.9;
} // namespace

Symbol* PageTitle::create(const QString& text, int fontSize, DisplayNode* parent) {
    const double unit = GlobalVarContainer::ScreenW / DESIGN_WIDTH;
    Symbol* label = Symbol::create(QStringLiteral("Title_Label"), parent);
    label->setMouseChildren(false);
    label->setScaleXY(unit);
    TextField* title = label->textField(QStringLiteral("title_txt"));
    // With ScreenW at 1080, unit is 2 and this scale 0.5; the two cancel, so the tag's size and
    // the fixed width count in window pixels.
    title->setScaleXY(1 / unit);
    title->setFixedWidth(WIDTH_SHARE * GlobalVarContainer::ScreenW);
    title->setHtmlText(QStringLiteral("<font size='%1px'>").arg(fontSize) + text + QStringLiteral("</font>"));
    label->setPos(POSITION_SHARE * GlobalVarContainer::ScreenW, POSITION_SHARE * GlobalVarContainer::ScreenH);
    return label;
}

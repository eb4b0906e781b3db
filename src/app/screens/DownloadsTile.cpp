/*
 * Builds a grid tile with a hidden delete badge and switches badge and title together between
 * normal and delete mode.
 */
#include "screens/DownloadsTile.h"

#include "GlobalVarContainer.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"

#include <cmath>

namespace {
// Whole megabytes; a size that is not known reads 0.
QString sizeText(double megabytes) {
    // The cast drops the fraction, so 57.9 gives 57; NaN or infinity must be caught first because
    // converting them to an integer is undefined.
    return QString::number(std::isfinite(megabytes) ? qint64(megabytes) : 0);
}
} // namespace

DownloadsTile::DownloadsTile(VideoDataPtr record, DisplayNode* picture, bool downloads)
    : VideoTile(std::move(record), picture, VideoTile::listGridStyle(downloads)),
      titleTxt(title->textField(QStringLiteral("title_txt"))),
      DeleteButton(Symbol::create(QStringLiteral("Btn_Delete"))) {
    // Taking the hit area's index puts the badge just beneath it, so the hit area stays on top.
    addChildAt(DeleteButton, childIndex(hitArea));
    GlobalVarContainer::ChangeColor(DeleteButton->child(QStringLiteral("icon")), BADGE_COLOR);
    const double designHeight = DeleteButton->designSize().height();
    // A box height of 150 gives a badge 30 high, which the centring below puts at y 60.
    if (designHeight > 0)
        DeleteButton->setScaleXY(BADGE_SHARE * boxHeight() / designHeight);
    DeleteButton->setPos(box->width() / 2 - DeleteButton->width() / 2,
                         boxHeight() / 2 - DeleteButton->height() / 2);
    DeleteButton->setMouseEnabled(false);
    DeleteButton->setMouseChildren(false);
    DeleteButton->setVisible(false);
}

void DownloadsTile::showDeleteMode(bool on) {
    DeleteButton->setVisible(on);
    // Built afresh from the record, so repeated calls never stack size prefixes.
    const QString shown = on ? sizeText(data->FILESIZE) + QStringLiteral("MB - ") + data->TITLE : data->TITLE;
    titleTxt->setHtmlText(titleHtml(shown, GlobalVarContainer::ScreenW));
}

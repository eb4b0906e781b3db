#pragma once

#include "GlobalVarContainer.h"
#include "VideoTile.h"
#include "platform/Symbol.h"
#include "platform/TextField.h"

#include <QStringList>
#include <memory>

// What a tile's title shows and the room it takes.
inline QString titleLook(const Symbol& title) {
    const TextField* field = title.textField("title_txt");
    return QStringList{field->htmlText(), field->text(), QString::number(field->fieldWidth()),
                       QString::number(field->fieldHeight())}
        .join(" | ");
}

// The same for a title made for the tile as it is now, in this style and the window's width.
inline QString freshTitleLook(const VideoTile& tile, const VideoTile::Style& style) {
    const std::unique_ptr<Symbol> fresh(
        VideoTile::makeTitle(VideoTile::titleInputs(*tile.data, style, GlobalVarContainer::ScreenW)));
    return titleLook(*fresh);
}

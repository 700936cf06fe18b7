/*
 * Replaces two layout steps of the news page, the picture and the video link, with a picture of
 * one fixed height and an inline player. Both advance the shared cursor, so the blocks below
 * follow on.
 */
#include "views/items/newsVideo_item.h"

#include "views/items/ItemPart.h"
#include "views/items/ItemVideo.h"

newsVideo_item::newsVideo_item(Initialize& app) : news_item(app, QStringLiteral("newsVideo_item")) {}

newsVideo_item::~newsVideo_item() = default;

void newsVideo_item::layOutPicture()
{
    const double H = Loose::real(preset_.value(QStringLiteral("item_image_height")), 0);
    if (!placePicture(H))
        return;
    // Without an alpha the shadow keeps its own.
    addEdgeShadow(H, std::nullopt);
    nextY_ += H;
}

void newsVideo_item::layOutVideoLink()
{
    if (!preset_.flag(QStringLiteral("item_show_video")) || !hasVideo())
        return;
    // Added after the edge shadow, so the strip lies over it.
    video_ = std::make_shared<ItemVideo>(app(), W_, VideoHeight);
    video_->setPosition(0, nextY_);
    addChild(video_);
    video_->play(parentScreen(), text(QStringLiteral("video")));
    nextY_ += VideoHeight;
}

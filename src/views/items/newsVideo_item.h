#pragma once

#include "views/items/news_item.h"

#include <memory>

class ItemVideo;

// The item page of item_view "newsVideo": the news page with the item's video playing
// inline in a strip W x 200 right under the picture, where the news page puts its video
// link. Its picture is item_image_height tall on phones and tablets alike and always
// has the edge shadow under it (never a divider image).
class newsVideo_item : public news_item {
public:
    static constexpr double VideoHeight = 200;

    explicit newsVideo_item(Initialize& app);
    ~newsVideo_item() override;
    QString kind() const override { return QStringLiteral("newsVideo_item"); }

    // The strip (null when the item has no video or the preset hides it).
    std::shared_ptr<ItemVideo> video() const { return video_; }

protected:
    void layOutPicture() override;
    void layOutVideoLink() override;

private:
    std::shared_ptr<ItemVideo> video_;
};

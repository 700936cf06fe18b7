#pragma once

#include "Startup/ScreenArguments.h"
#include "views/items/ItemPart.h"

#include <QString>

#include <memory>

class TapFilter;

// What the two related-item rows share: the page they stand on (its colours tint them),
// the fill's opacity, and the tap that opens the related item's screen, named title +
// "||" + subtitle, with the screen preset's item_show_related_view_preset.
class RelatedRow : public ItemPart {
public:
    RelatedRow(Initialize& app, QString name);
    ~RelatedRow() override;

    std::weak_ptr<Node> parentContainer; // the page
    double opacity = 0.1;                // of the fill (a light tint unless the creator says)
    QString targetViewId;                // the item a tap opens (news_related_row_P: asks for)

    // What a tap opens (set when the row starts taking taps).
    const ScreenArguments& tapArguments() const { return args_; }
    bool takesTaps() const { return tap_ != nullptr; }

protected:
    // Builds the arguments of the item `id` and starts taking taps.
    void listenForTaps(const QString& id, const QString& title, const QString& subtitle);
    ItemLayout::PageColours colours() const { return ItemLayout::PageColours::of(parentContainer, preset_); }
    void loadImage(const NodePtr& box, const QString& path, const QString& scale);

private:
    ScreenArguments args_;
    std::shared_ptr<TapFilter> tap_;
};

// A related item shown from what its creator gives: an image (masked as the preset's
// itemlist_items_show_image_mask says), a title, a subtitle and a chevron image,
// centred in the row.
class news_related_row : public RelatedRow {
public:
    explicit news_related_row(Initialize& app);
    QString kind() const override { return QStringLiteral("news_related_row"); }

    QString icon;    // image path under the server base URL; "" none
    QString chevron; // likewise
    QString title;
    QString subtitle;

protected:
    void layOut() override;
};

// A related item given only by its id: the row asks the server for the item and then
// shows its image, title and subtitle. Until the answer has come (and for good when it
// fails or can't be read) it shows its empty fill and takes no taps.
class news_related_row_P : public RelatedRow {
public:
    explicit news_related_row_P(Initialize& app);
    ~news_related_row_P() override;
    QString kind() const override { return QStringLiteral("news_related_row_P"); }

    bool rendered() const { return rendered_; }

protected:
    void layOut() override;

private:
    void request();
    void render(const Record& item);

    bool rendered_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include "views/items/news_item.h"
#include "views/pointsofsale/PdvInfoBoxes.h"

#include <memory>
#include <vector>

class InfoBoxStack;
class fixH_extrafield_row;

// The item page of a store (item_view "pdv"): the news page's skeleton with the store's
// own head and blocks, top-down: picture with the open-state icon in its corner, the
// main logo across its lower edge and the icon strip at its right, date, title and
// subtitle centred, the announcement, the secondary logo with its note, then the info
// boxes (PdvInfoBoxes), related stores, introduction and full text, the departments and
// services grids, every extra field, attachments and gallery.
//
// The first pass lays out the head and makes the boxes; the second (keepRendering)
// places the video link, the boxes and everything under them. The store's boxes all
// have their authored height, so the second pass follows the first at once; it runs
// once, whatever "boxCompleted" the page hears afterwards.
class pdv_item : public news_item {
public:
    explicit pdv_item(Initialize& app);
    ~pdv_item() override;
    QString kind() const override { return QStringLiteral("pdv_item"); }

    struct Box {
        PdvInfoBox spec;
        std::shared_ptr<fixH_extrafield_row> view;
    };
    const std::vector<Box>& boxes() const { return boxes_; }
    // How often the second pass has run (once, after the layout).
    int deferredPasses() const { return deferredPasses_; }
    double imageH() const { return imageH_; }
    // The columns of the store grids on this device, a count below 1 counting as 1.
    int gridColumns() const;

    // The value of the extra field stored under `key` (a member name, or a position in
    // a list), "" when there is none.
    static QString fieldByKey(const QJsonValue& extraFields, const QString& key);

protected:
    void layOutPage() override;
    void prepare() override;
    void applyTextStyles() override;
    void placeColumns() override;
    void layOutBlocks() override;
    void layOutIconStrip() override;
    void layOutDate() override;
    void layOutIntrotext() override;
    void layOutFulltext() override;
    QString extraFieldsBlock() const override { return QStringLiteral("extra_fields"); } // its spelling here
    void wireFavorite() override;

private:
    void layOutOpenState();
    void layOutMainLogo();
    void layOutAnnouncement();
    void layOutSubLogo();
    void makeBoxes();
    void keepRendering();
    void stackBoxes();
    void layOutGrid(const char* which);
    std::shared_ptr<TextField> placeHtml(const QString& fieldName, const QString& html, const QString& flag,
                                         const StyleSheetPtr& sheet, bool followLinks);
    void loadLogo(const NodePtr& holder, const QString& path) const;
    QString param(const char* key) const;
    QString byId(const char* paramKey) const;

    std::unique_ptr<InfoBoxStack> stack_;
    std::vector<Box> boxes_;
    QStringList leftOut_;
    double imageH_ = 0;
    bool textShown_ = false;
    int deferredPasses_ = 0;
    ListenerId boxListener_ = 0;
};

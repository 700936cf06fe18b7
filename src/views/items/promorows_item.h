#pragma once

#include "views/elements/LinkAction.h"
#include "views/items/news_item.h"

#include <array>

// The item page of item_view "promorows": a promotion laid out as the item page, with
// up to five full-width image rows under the full text (each opening its larger
// picture on the zoom page), the video block leading to the promotion's MP4 file,
// related items and attachments headed by the lighter item header row, no header on
// the extra fields and the gallery, and a gallery whose lone last image gets a
// double-width cell. The promotion's pictures and file come from the record's
// extraFields map, by the extra-field ids the configuration names.
class promorows_item : public news_item {
public:
    explicit promorows_item(Initialize& app);
    QString kind() const override { return QStringLiteral("promorows_item"); }

    static constexpr int Rows = 5;
    // The promotion values (row N is index N - 1), read at the layout.
    const std::array<QString, Rows>& rowImages() const { return imgRow_; }
    const std::array<QString, Rows>& zoomImages() const { return imgLrg_; }
    const QString& mp4Vid() const { return mp4Vid_; }
    // What a click on image row N opens (an inert action when it has no zoom picture).
    const LinkAction& rowAction(int n) const { return rowActions_.at(std::clamp(n, 1, Rows) - 1); }

protected:
    void prepare() override;
    void layOutPicture() override;
    void layOutTitle() override;
    void layOutIntrotext() override;
    void layOutFulltext() override;
    void layOutExtraFields() override;
    void layOutRelated() override;
    void layOutAttachments() override;
    double fillGallery(const NodePtr& container, const QJsonArray& images) override;
    BlockHeader videoHeader() const override;
    bool headsGallery() const override { return false; }

private:
    void readPromotionValues();
    void createRowClip(int n);
    void stackHeaderRow(const QString& block, double opacity);

    std::array<QString, Rows> imgRow_, imgLrg_;
    std::array<LinkAction, Rows> rowActions_;
    QString mp4Vid_;
    std::shared_ptr<int> rowsAlive_ = std::make_shared<int>(0);
};

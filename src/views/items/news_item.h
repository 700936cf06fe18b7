#pragma once

#include "Startup/PageView.h"
#include "display/Node.h"
#include "runtime/Json.h"
#include "views/items/ItemHeaderControls.h"
#include "views/items/ItemTextStyles.h"
#include "views/items/ItemPageColours.h"

#include <QJsonArray>
#include <QString>

#include <memory>
#include <optional>

class Initialize;
class TextField;
class TwoStateView;
class item_block_header;

// The item page of item_view "news", and the skeleton of the other item pages: it
// shows one item in full (picture, video link, icon strip, date, title, subtitle,
// introduction and full text, extra fields, related rows, attachments, gallery, the
// closing divider) and wires share and favourite in the header bar.
//
// It lays itself out once, when first shown (layOutPage): prepare() styles the
// template, layOutBlocks() stacks the blocks top-down with the cursor nextY, each in
// its own step, then the closing divider, the background and the header controls.
// A page that differs overrides only the steps that differ (the video page its
// picture or video link, a point-of-sale page adds blocks in layOutBlocks(), ...);
// the helpers below stack parts the way every step does. Sizes are base units; the
// page is Stg.baseW wide.
class news_item : public Node, public ItemView, public ItemPageColours {
public:
    explicit news_item(Initialize& app, QString name = QStringLiteral("news_item"));
    ~news_item() override;
    QString kind() const override { return QStringLiteral("news_item"); }

    // --- what the layout leaves (tests and later pages read it)
    bool laidOut() const { return laidOut_; }
    double nextY() const { return nextY_; }
    bool needClosing() const { return needClosing_; }
    bool pictureShown() const { return pictureShown_; }
    bool isFavorite() const { return isFavorite_; }
    const ItemTextStyles& styles() const { return styles_; }

    // The block header of a block by its preset keys item_show_<block>_icon,
    // _icon_placement, _title, _introtext ("video", "extrafields", "related",
    // "attachments", "gallery"), before the block's own chevron, divider and address.
    struct BlockHeader {
        QString icon, iconPlacement, title, introtext, details, externalUrl;
        bool chevron = false;
        bool bottomRow = false;
    };
    BlockHeader blockHeader(const QString& block) const;

protected:
    void onFirstShown() override;

    // --- the layout, in this order
    virtual void layOutPage();
    // Touch points, the scroll-to-top flag, text styles, icon folders, colours, columns.
    virtual void prepare();
    virtual void applyTextStyles();
    virtual void applyColours();
    virtual void placeColumns();
    // The blocks, each moving nextY by what it shows.
    virtual void layOutBlocks();
    virtual void layOutPicture();
    virtual void layOutVideoLink();
    virtual void layOutIconStrip();
    // The gap under the picture, the date, and the drop under the icon strip.
    virtual void layOutDate();
    virtual void layOutTitle();
    virtual void layOutSubtitle();
    virtual void layOutIntrotext();
    virtual void layOutFulltext();
    virtual void layOutExtraFields();
    virtual void layOutRelated();
    virtual void layOutAttachments();
    // The gallery slot: header, galleryContainer at nextY, filled by fillGallery().
    virtual void layOutGallery();
    virtual void layOutClosingDivider();
    virtual void layOutBackground();
    // The header bar's controls.
    virtual void wireShare();
    virtual void wireFavorite();

    // The record's picture (or the default one) in imgContainerBox, W x H from the top,
    // when there is one and the preset shows it; otherwise the box goes. True when shown.
    bool placePicture(double H);
    // The edge shadow under a picture H tall, at `alpha` (none: its template's).
    void addEdgeShadow(double H, std::optional<double> alpha);
    // Puts the grid of `images` into the container; returns its height (0: none shown).
    virtual double fillGallery(const NodePtr& container, const QJsonArray& images);
    // What sharing sends and a favourite stores.
    virtual QString shareMessage() const;
    virtual QString shareAddress() const;
    virtual ItemHeaderControls::Favorite favoriteEntry() const;
    // The video block's header: its texts, address and chevron.
    virtual BlockHeader videoHeader() const;
    // Whether the gallery block may have its block header.
    virtual bool headsGallery() const { return true; }
    // The preset's name of the extra-field list block (item_show_<block>, its header keys).
    virtual QString extraFieldsBlock() const { return QStringLiteral("extrafields"); }
    // The date at nextY, centred in the text column, when the record has one and the
    // preset shows it (moving nextY by its height); otherwise the field goes. True when shown.
    bool placeDate();
    // Whether the page tints its icon clips in the UI colour (item_colorize_icons).
    virtual bool tintsIcons() const { return preset_.flag(QStringLiteral("item_colorize_icons")); }

    // --- helpers for the steps
    Initialize& app() const { return app_; }
    ScreenPtr parentScreen() const { return screenContainer(); }
    // The screen's merged preset.
    const Record& preset() const { return preset_; }
    // A part made by class name through the view factory, bound to the screen; nullptr
    // (and a debug message) for an unknown name.
    NodePtr makePart(const QString& className) const;
    // Adds a part at (0, nextY) and moves nextY by its height measured at once (its
    // template's height; its own layout comes when it is first shown).
    void stack(const NodePtr& part);
    std::shared_ptr<item_block_header> stackBlockHeader(const BlockHeader& spec);
    void stackExtraFieldRows(const QJsonArray& extraFields);
    void stackAttachmentRows(const QJsonArray& attachments);
    // The related rows' class when the block shows ("" otherwise, with a debug message
    // for a class that does not exist), and the rows themselves at nextY.
    QString relatedRowClass() const;
    void stackRelatedRows(const QString& className);
    // A text of the page at nextY when it is not empty and the preset's flag is "1"
    // (HTML with a sheet, 2p below what is above), else the field goes; moves nextY.
    std::shared_ptr<TextField> placeText(const QString& fieldName, const QString& value, const QString& flag,
                                         const StyleSheetPtr& sheet = {});
    // An HTML text field: the sheet, the server's HTML (line breaks dropped), its links
    // going to the app's link handling with this page's screen.
    void setHtml(TextField& field, const StyleSheetPtr& sheet, const QString& html);
    // Loads an icon of the icon pack into a clip's iconCont.
    void loadIcon(const NodePtr& clip, const QString& iconName) const;
    // The record's text of a key ("" for absent or null).
    QString text(const QString& key) const;
    QJsonArray list(const QString& key) const;
    bool hasVideo() const;

    double p_ = 10;          // the indent unit
    double W_ = 400;         // the row width
    double nextY_ = 0;
    double iconX_ = 0;
    double iconY_ = 0;       // where the icon strip stands
    double galleryIconH_ = 0; // the gallery icon's template height
    bool needClosing_ = false;
    bool pictureShown_ = false;
    bool dateShown_ = false;
    bool featuredShown_ = false;
    bool isFavorite_ = false;
    Record preset_;
    Record record_;          // ContentParams
    ItemTextStyles styles_;

private:
    Initialize& app_;
    bool laidOut_ = false;
    std::unique_ptr<ItemHeaderControls> controls_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

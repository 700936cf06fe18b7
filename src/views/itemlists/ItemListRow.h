#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenArguments.h"
#include "display/Node.h"
#include "views/itemlists/ListStyle.h"
#include "runtime/Json.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <vector>

class Initialize;
class ListFavoriteMark;
class TapFilter;
class TextField;

// The item-row contract: every class that shows one item of a list (the layout +
// "_ItemListRow" the preset names) is one of these. Its creator (the list page, an item
// page for related rows, the search) sets the properties below, adds the row at the
// running y and advances by the row's height at once: the template's height, before the
// row has laid itself out. The row lays itself out once, when first shown, within that
// height (what does not fit overflows the slot).
//
// Set by the creator:
//   name ("item-" + k), y, and of ListRow id, datas (the ListItem), screenContainer,
//   parentContainer, forced_preset and opacity (the list's itemlist_items_background_opacity;
//   rows read their preset's), and contents below.
// Given back:
//   CTA_button, the tap surface (creators may listen to it too); favoriteMC, the
//   favourite mark (state 2: a favourite), which the screen a tap opens may switch
//   later; the tap: Screens::getScreen(ctaArguments) with the row as the caller.
//
// Subclasses (the flyer and promotion rows, point-of-sale and recipe rows) override
// layout() or the steps they change, and tapArguments() for their own target.
class ItemListRow : public ListRowView, public ListRow {
public:
    ItemListRow(Initialize& app, QString className);
    ~ItemListRow() override;

    QString kind() const override { return className_; }

    // --- properties
    // Related rows get ElementView::forced_preset: they style themselves from
    // Conf.Presets[forced_preset] as configured (merged with nothing) and hand that id and
    // record on at a tap. A preset id the configuration doesn't have falls back to the
    // screen's preset, with a debug message.
    std::weak_ptr<Node> contents; // the search's content container

    // --- state after the layout
    Record Presets;               // the styling preset
    ScreenArguments ctaArguments; // what a tap opens
    bool isFavorite = false;
    // The forced preset was not found and the screen's preset styles the row.
    bool forcedPresetMissing() const { return forcedMissing_; }

    std::shared_ptr<ListFavoriteMark> favoriteMC() const;
    NodePtr ctaButton() const { return child(QStringLiteral("CTA_button")); }
    const std::shared_ptr<TapFilter>& tapFilter() const { return tap_; }

    // The address of the item's page on the content server (K2), the id percent-encoded.
    static QString k2ItemPage(const QString& domainRoot, const QString& id);

protected:
    // The plain row's layout, run once when the row is first shown.
    void layout() override;
    // What a tap opens (the plain rows' rule): the K2 page in the web view when the
    // preset's itemlist_call_webview is 1, else the item screen.
    virtual ScreenArguments tapArguments() const;
    // The picture's scale mode ("proportionalOutside" for news_ItemListRow).
    virtual QString pictureScaleMode() const { return QStringLiteral("proportionalOutside"); }
    // Whether the row draws itself from a cached bitmap.
    virtual bool cachesAsBitmap() const { return false; }

    // --- steps the subclasses share
    // The styling preset (forced or the screen's) into Presets.
    void takeStylingPreset();
    // The preset id and override record a tap hands on.
    QString tapPreset() const;
    Record tapPresetOverride() const;
    // Listens for taps on CTA_button (the last step of a layout).
    void armTap();
    // The tap's action: Screens::getScreen with ctaArguments and this row as the caller.
    void open();

    Initialize& app() const { return app_; }
    double p() const;
    double W() const;

    // Steps of layout() that row families replace: the picture with the text column
    // beside it, and the text block.
    virtual void placePicture(double H);
    virtual void layoutTexts(double H);
    // The date (when the preset shows dates), title and subtitle the item has, stacked
    // from `y` down, which grows by each field's height; a field without its text is
    // taken out. The fields placed, top down.
    std::vector<std::shared_ptr<TextField>> stackTexts(double& y);

    // The single icon strip of the plain rows: the featured icon at the right edge, the
    // attachments, video and gallery icons in a run leftwards from one attachments-icon
    // width in, the favourite mark left of the featured icon (at the edge without it);
    // all of them `inset` in from the right edge.
    void layoutIcons(double inset = 0);
    // The preset's background picture behind the row, in a box of that size at (0, 0).
    void layoutBackground(double authoredW, double authoredH);

private:

    Initialize& app_;
    QString className_;
    bool forcedMissing_ = false;
    std::shared_ptr<TapFilter> tap_;
};

// The reference item row: picture on the left, date, title and subtitle centred as one
// block, flag icons and the favourite mark on the right; drawn from a cached bitmap.
class news_ItemListRow : public ItemListRow {
public:
    explicit news_ItemListRow(Initialize& app) : ItemListRow(app, QStringLiteral("news_ItemListRow")) {}

protected:
    bool cachesAsBitmap() const override { return true; }
};

// The plain row for promotions: not cached, the picture fitted whole inside its box.
class promorow_ItemListRow : public ItemListRow {
public:
    explicit promorow_ItemListRow(Initialize& app) : ItemListRow(app, QStringLiteral("promorow_ItemListRow")) {}

protected:
    QString pictureScaleMode() const override { return QStringLiteral("proportionalInside"); }
};

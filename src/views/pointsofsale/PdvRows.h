#pragma once

#include "views/itemlists/ItemListRow.h"

#include <QString>

#include <memory>

class TextField;

// The store rows of item lists: one store per row with its picture, main and secondary
// logos, name, address, distance, announcement, open state and the item-list marks; a
// tap opens the store's item screen (or its K2 page) like every item row. The digit of
// the class picks where things go (1 to 6; "pdv_ItemListRow" is 1):
//   1  picture left, main logo on its bottom edge, secondary logo right, block centred,
//      two icon strips with the announcement icon;
//   2  picture right, main logo first in the block, one-line address, lines by text
//      height, announcement as a line, one icon strip;
//   3  as 2 without a main logo, the secondary logo under a square-masked picture that
//      stands with the title;
//   4  as 1 with a distance icon before the distance and the announcement as a line,
//      one icon strip;
//   5  picture right, main logo first in the block, secondary logo under the picture,
//      announcement icon for any announcement, two strips;
//   6  from the top, not centred: picture top right with the main logo on its edge, the
//      secondary logo and the announcement in the stack, open state in the top right
//      corner (its "rev" icon); the row clips what runs past its slot.
//
// The store values are extra fields of the item, found by the ids the configuration's
// pos_*_ef parameters name (Helper::pickExtraField). The row lays itself out once when
// first shown, drawn from a cached bitmap.
class PdvRow : public ItemListRow {
public:
    PdvRow(Initialize& app, QString className, int layoutNumber);
    ~PdvRow() override;

    struct StoreValues {
        QString open, announce, mainLogo, subLogo, address, postalCode, city, province;
    };
    // The store values of an item ("" for each the item or the configuration lacks).
    static StoreValues storeValues(const Initialize& app, const Record& item);
    // street "\n" postal city " (" province ")"; the one-line form joins with a blank.
    static QString address(const StoreValues& v, bool oneLine);
    // Whether the row shows the item's distance: the item has one and the app has a
    // position it may use (location on and allowed, a position known).
    static bool showsDistance(const Initialize& app, const Record& item);
    // The open-state icon of a layout: "pdv_itemlist_open_state_" (6: "..._rev_") + code.
    static QString openStateIcon(int layoutNumber, const QString& code);
    // The load event of the open-state icon on its holder (+ "_error" when it failed).
    static inline const QString OpenStateLoaded = QStringLiteral("pdvOpenStateLoaded");

    int layoutNumber() const { return layout_; }

    // --- state after the layout
    StoreValues store;
    QString AddressStr;
    double thisH = 0;
    double nextY = 0;
    double yOffset = 0;
    bool pictureShown() const { return pictureShown_; }
    bool mainLogoShown() const { return mainLogoShown_; }
    bool distanceShown() const { return distanceShown_; }

protected:
    void layout() override;
    bool cachesAsBitmap() const override { return true; }

private:
    // The steps, in their order.
    void placeParts();
    void placeMainLogoOnPicture();
    void showPicture();
    void loadMainLogo();
    void placeSubLogo();
    void placeIconStrips();
    void showOpenState();
    void stackTexts();
    void finishPdv6();

    std::shared_ptr<TextField> field(const char* name) const;
    void setColumn(double x, double width);
    void loadLogo(const NodePtr& box, const QString& path, double fade, const char* vAlign, const char* hAlign);

    int layout_;
    double p_ = 10, W_ = 400;
    double pictureW_ = 0, pictureH_ = 0; // the picture box's template size
    QPointF mainLogoAt_;                 // the main logo box's template place
    double titleTemplateY_ = 0;
    bool pictureShown_ = false;
    bool mainLogoShown_ = false;
    bool subLogoShown_ = false;
    bool distanceShown_ = false;
};

#define SELVOR_PDV_ROW(cls, number)                                                                                    \
    class cls : public PdvRow {                                                                                        \
    public:                                                                                                            \
        explicit cls(Initialize& app) : PdvRow(app, QStringLiteral(#cls), number) {}                                  \
    };
SELVOR_PDV_ROW(pdv_ItemListRow, 1)
SELVOR_PDV_ROW(pdv2_ItemListRow, 2)
SELVOR_PDV_ROW(pdv3_ItemListRow, 3)
SELVOR_PDV_ROW(pdv4_ItemListRow, 4)
SELVOR_PDV_ROW(pdv5_ItemListRow, 5)
SELVOR_PDV_ROW(pdv6_ItemListRow, 6)
#undef SELVOR_PDV_ROW

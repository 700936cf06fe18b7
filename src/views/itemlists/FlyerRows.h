#pragma once

#include "runtime/Tween.h"
#include "views/itemlists/ItemListRow.h"

#include <QString>

// The flyer and promotion rows: the plain row's content plus a period and a details
// line (two extra fields of the item) and a picture that flies into place with a drop
// shadow once it has loaded. The digit of the class picks the layout (1: picture at
// the right, 2: at the left, 3: below the texts), the word the tap: a flyer row opens
// the flyer page in the web view, a promotion row the item (or its K2 page) like the
// plain row. Both name the opened screen "title||period" and ask for a horizontally
// paging screen, in a copy of the styling preset.
//
// A class's template is its layout's ("flyer2_ItemListRow" serves promo2 as well).
class FlyerPromoRow : public ItemListRow {
public:
    enum class Target { Flyer, Promo };
    FlyerPromoRow(Initialize& app, QString className, int layoutNumber, Target target);
    ~FlyerPromoRow() override;

    // The template of a layout: "flyer_ItemListRow", "flyer2_ItemListRow", "flyer3_ItemListRow".
    static QString templateOf(int layoutNumber);
    // The event Loaders raises on imageContainer when the row's picture has loaded.
    static QString imageLoadedEvent(const QString& id) { return QStringLiteral("promoImageLoaded") + id; }

    int layoutNumber() const { return layout_; }
    Target target() const { return target_; }

    // --- state after the layout
    QString thisPeriod;
    QString thisDetails;
    double orgImgX = 0; // the picture box's place, which the fly-in is relative to
    double orgImgY = 0;
    bool flewIn() const { return flewIn_; }

protected:
    bool cachesAsBitmap() const override { return true; }
    void placePicture(double H) override;
    void layoutTexts(double H) override;
    ScreenArguments tapArguments() const override;
    // A row taken off the stage ends its fly-in at once, in place: no tween runs on a
    // view nobody sees.
    void onRemovedFromStage() override;

private:
    // Where a picture that should rest at `wanted`, tilted by `rotation` degrees, rests
    // inside the row: its tilted footprint (`area`, in the box's own coordinates) half
    // an indent within the row's edges and above its bottom.
    QPointF restingPlace(QPointF wanted, double rotation, const QRectF& area) const;
    void setColumn(double x, double width);
    void loadPicture();
    void dropPicture();
    void animateImage();
    void animateShadow();
    void finishTweens();

    int layout_;
    Target target_;
    QString picturePath_;
    double slotH_ = 0;
    bool flewIn_ = false;
};

#define SELVOR_FLYER_ROW(cls, number, kind)                                                                            \
    class cls : public FlyerPromoRow {                                                                                 \
    public:                                                                                                            \
        explicit cls(Initialize& app) : FlyerPromoRow(app, QStringLiteral(#cls), number, Target::kind) {}             \
    };
SELVOR_FLYER_ROW(flyer_ItemListRow, 1, Flyer)
SELVOR_FLYER_ROW(flyer2_ItemListRow, 2, Flyer)
SELVOR_FLYER_ROW(flyer3_ItemListRow, 3, Flyer)
SELVOR_FLYER_ROW(promo_ItemListRow, 1, Promo)
SELVOR_FLYER_ROW(promo2_ItemListRow, 2, Promo)
SELVOR_FLYER_ROW(promo3_ItemListRow, 3, Promo)
#undef SELVOR_FLYER_ROW

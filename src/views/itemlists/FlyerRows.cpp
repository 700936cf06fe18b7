/*
 * Lays out the flyer and promotion rows and flies their picture into place. placePicture() must
 * run before layoutTexts(): it sets the text column, the slot height, the two extra lines and the
 * picture path that the later steps read. Layouts 1 and 2 start loading there, while layout 3
 * waits until the texts are stacked and the box has its place below them. The load event leads to
 * animateImage(), which moves the box from offsets around its stored place to a tilted or level
 * resting place. finishTweens() ends whatever still runs once the row is off the stage.
 */
#include "views/itemlists/FlyerRows.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/WebPages.h"
#include "display/TextField.h"
#include "runtime/Easing.h"
#include "views/itemlists/ListStyle.h"

#include <QTransform>

#include <algorithm>

namespace {

// Stacking order from top to bottom. layoutTexts() pairs these names by index with its own array
// of texts, so both must keep the same order and length.
const char* const kLines[] = {"DateTF", "TitleTF", "SubtitleTF", "PeriodTF", "DetailsTF"};

struct LoadLook {
    const char* scale;
    const char* vAlign;
    const char* hAlign;
};

// How the picture and the shadow fit their boxes, by layout.
LoadLook pictureLook(int layout)
{
    // Any number other than 2 or 3 takes the look of layout 1, here and in shadowLook().
    switch (layout) {
    case 2: return {"proportionalOutside", "top", "right"};
    case 3: return {"proportionalInside", "top", "center"};
    default: return {"proportionalOutside", "top", "center"};
    }
}

LoadLook shadowLook(int layout)
{
    switch (layout) {
    case 2: return {"stretch", "top", "right"};
    case 3: return {"proportionalInside", "top", "center"};
    default: return {"proportionalOutside", "top", "left"};
    }
}

TweenProps props(std::initializer_list<std::pair<const char*, double>> values)
{
    TweenProps out;
    for (const auto& [name, value] : values)
        out.emplace_back(QLatin1String(name), value);
    return out;
}

} // namespace

FlyerPromoRow::FlyerPromoRow(Initialize& app, QString className, int layoutNumber, Target target)
    : ItemListRow(app, std::move(className)), layout_(layoutNumber), target_(target)
{
}

FlyerPromoRow::~FlyerPromoRow() = default;

QString FlyerPromoRow::templateOf(int layoutNumber)
{
    return layoutNumber == 1 ? QStringLiteral("flyer_ItemListRow")
                             : QStringLiteral("flyer%1_ItemListRow").arg(layoutNumber);
}

QPointF FlyerPromoRow::restingPlace(QPointF wanted, double rotation, const QRectF& area) const
{
    // The tilted footprint decides the limits. A 100 x 100 picture at 8 degrees spans about -13.9
    // to 99 across and reaches 112.9 down. With p() 10, W() 320 and a slot of 150, x must lie
    // between 18.9 and 216 and y may be at most 32.1, so a wanted (240, 10) becomes (216, 10).
    const double margin = 0.5 * p();
    const QRectF tilted = QTransform().rotate(rotation).mapRect(area);
    const double left = margin - tilted.left();
    const double right = W() - margin - tilted.right();
    // When the tilted picture is wider than the row, right falls below left. std::clamp requires
    // ordered limits, so the upper one is raised to left and the picture keeps its left margin.
    return {std::clamp(wanted.x(), left, std::max(left, right)),
            std::min(wanted.y(), slotH_ - margin - tilted.bottom())};
}

// Moves the lines that are still children of the row. It has to come before the texts are set,
// because their wrapped heights follow from this width.
void FlyerPromoRow::setColumn(double x, double width)
{
    for (const char* name : kLines)
        if (auto field = ListStyle::text(*this, QLatin1String(name))) {
            field->setX(x);
            field->setWidth(width);
        }
}

void FlyerPromoRow::placePicture(double H)
{
    // Stored first, because restingPlace() reads it and layout 1 calls that below.
    slotH_ = H;
    const double pp = p();
    const double w = W();
    for (const auto& [name, prefix] : {std::pair{"PeriodTF", "itemlist_items_primary"},
                                       std::pair{"DetailsTF", "itemlist_items_secondary"}})
        if (auto field = ListStyle::text(*this, QLatin1String(name))) {
            field->setDefaultTextFormat(ListStyle::format(Presets, QLatin1String(prefix), field->defaultTextFormat()));
            field->setAutoSize(TextAutoSize::Left);
        }
    const NodePtr shadow = child(QStringLiteral("shadowContainer"));
    // Hidden until the picture has loaded; animateImage() or animateShadow() shows it again.
    if (shadow)
        shadow->setVisible(false);
    const Conf* conf = app().get<Conf>();
    const QJsonValue fields = datas.value(QStringLiteral("extra_fields"));
    // Without a configuration both lines are empty, and layoutTexts() then removes their fields.
    thisPeriod = conf ? Helper::pickExtraField(fields, conf->Params.str(QStringLiteral("promo_period_ef"))) : QString();
    thisDetails = conf ? Helper::pickExtraField(fields, conf->Params.str(QStringLiteral("promo_details_ef"))) : QString();
    // These rows never show the gallery flag.
    if (const NodePtr gallery = child(QStringLiteral("galleryIcon")))
        gallery->removeFromParent();

    if (const NodePtr divider = child(QStringLiteral("rowDiv"))) {
        divider->setWidth(w);
        divider->setX(w / 2);
    }
    for (const char* name : {"fullColorContainer", "CTA_button", "imageMask"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setWidth(w);

    const NodePtr box = child(QStringLiteral("imageContainer"));
    // Zero without a box, so the column widths below still come out right.
    const double wi = box ? box->width() : 0;
    switch (layout_) {
    case 1:
        if (box) {
            box->setX(w - wi - 0.5 * pp);
            // The column ends half an indent before the tilted picture where it rests.
            const QPointF end = restingPlace({box->x() + 3 * pp, box->y()}, 8, box->bounds());
            const double pictureLeft = end.x() + QTransform().rotate(8).mapRect(box->bounds()).left();
            // The smaller limit wins. With w 320, pp 10 and a 100 x 100 picture the untilted limit
            // is 195, but the tilted picture rests with its left edge at about 202.1, which gives
            // 177.1. The column then runs from 20 to 197.1, half an indent short of the picture.
            setColumn(2 * pp, std::min(w - 2.5 * pp - wi, pictureLeft - 2.5 * pp));
        } else {
            setColumn(2 * pp, w - 2.5 * pp - wi);
        }
        break;
    case 2:
        setColumn(wi + 2 * pp, w - 2 * pp - wi);
        if (box) {
            box->setPosition(pp, pp);
            // Kept out of sight until animateImage() starts its flight, so no empty or resting box
            // shows first.
            box->setVisible(false);
        }
        break;
    default:
        setColumn(2 * pp, w - 4 * pp);
        break;
    }
    // The fly-in measures from this place. Layout 3 overwrites it in layoutTexts(), once the box
    // has moved below the texts.
    if (box) {
        orgImgX = box->x();
        orgImgY = box->y();
    }

    picturePath_ = datas.str(QStringLiteral("image"));
    // The default image counts when the item has none and the preset asks for it; otherwise the
    // path stays empty and the picture's clips are dropped.
    if (picturePath_.isEmpty() && Presets.flag(QStringLiteral("itemlist_use_default_image")))
        picturePath_ = Presets.str(QStringLiteral("itemlist_default_image"));
    if (layout_ == 3)
        return; // the picture goes below the text block, once that is placed
    if (picturePath_.isEmpty() || !box) {
        dropPicture();
        // The column takes the picture's room.
        if (layout_ == 1)
            setColumn(2 * pp, w - 4 * pp);
        else
            setColumn(pp, w - pp);
        return;
    }
    // Comes last, since the load event leads to animateImage(), which needs the box's stored
    // place.
    loadPicture();
}

void FlyerPromoRow::layoutTexts(double H)
{
    const double pp = p();
    const QString created = datas.str(QStringLiteral("created"));
    // Same order as kLines. An empty entry removes its field, so the lines below it move up; the
    // date is empty unless the preset shows it.
    const QString texts[] = {
        Presets.flag(QStringLiteral("itemlist_items_show_date")) ? created : QString(),
        datas.str(QStringLiteral("title")),
        datas.str(QStringLiteral("subtitle")),
        thisPeriod,
        thisDetails,
    };
    // Layout 3 stacks from a fixed top margin, the others from 0 and shift later. With pp 10 and
    // lines of 20 and 30, layout 3 puts them at 20 and 40 and the picture at 80.
    double cursor = layout_ == 3 ? 2 * pp : 0;
    std::vector<std::shared_ptr<TextField>> shown;
    for (int i = 0; i < 5; ++i) {
        auto field = ListStyle::text(*this, QLatin1String(kLines[i]));
        if (!field)
            continue;
        if (texts[i].isEmpty()) {
            field->removeFromParent();
            continue;
        }
        field->setY(cursor);
        field->setText(texts[i]);
        cursor += field->height();
        shown.push_back(field);
    }
    if (layout_ != 3) {
        // One block centred on the row, from its top when taller (the slot cuts it off).
        const double shift = ListStyle::blockTop(H, cursor, pp);
        for (const auto& field : shown)
            field->setY(field->y() + shift);
        return;
    }

    const NodePtr box = child(QStringLiteral("imageContainer"));
    const NodePtr sizer = child(QStringLiteral("imageContainerSizer"));
    // The sizer's width, where the template has one, stands for the picture's width when centring:
    // 200 in a row of 320 puts the box at x 60.
    const double sizerW = sizer ? sizer->width() : box ? box->width() : 0;
    if (box) {
        box->setPosition((W() - sizerW) / 2, cursor + pp);
        orgImgX = box->x();
        orgImgY = box->y();
    }
    // Its width has been read by now, so it can go.
    if (sizer)
        sizer->removeFromParent();
    // Reached by layout 3 alone; the other layouts have already loaded or dropped their picture in
    // placePicture().
    if (picturePath_.isEmpty() || !box)
        dropPicture();
    else
        loadPicture();
}

void FlyerPromoRow::loadPicture()
{
    const NodePtr box = child(QStringLiteral("imageContainer"));
    Loaders* loaders = app().get<Loaders>();
    if (!box || !loaders)
        return;
    const std::weak_ptr<Node> weak = weak_from_this();
    // Registered before the load begins, so that a picture which is ready at once cannot raise its
    // event unheard. The event name carries the item's id, matching the one passed to loadImage().
    box->once(
        imageLoadedEvent(id),
        [weak](Event&) {
            if (const auto self = std::dynamic_pointer_cast<FlyerPromoRow>(weak.lock()))
                self->animateImage();
        },
        weak);
    const LoadLook look = pictureLook(layout_);
    loaders->loadImage(ListStyle::serverUrl(app(), picturePath_), 0.5, box, box->width(), box->height(), {},
                       QLatin1String(look.scale), QLatin1String(look.vAlign), QLatin1String(look.hAlign), false,
                       imageLoadedEvent(id), false, false);
    // The shadow's own loading is not waited for; its appearance follows the picture's event.
    if (const NodePtr shadow = child(QStringLiteral("shadowContainer"))) {
        const LoadLook s = shadowLook(layout_);
        loaders->iconpack(QStringLiteral("promo_itemlist_shadow"), shadow, Presets.str(QStringLiteral("icons_folder")),
                          QLatin1String(s.scale), QLatin1String(s.vAlign), QLatin1String(s.hAlign));
    }
}

// The shadow goes with the picture it belongs to.
void FlyerPromoRow::dropPicture()
{
    for (const char* name : {"imageContainer", "shadowContainer"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->removeFromParent();
}

void FlyerPromoRow::animateImage()
{
    // One flight per row, so a repeated load event changes nothing. The flag is set after the box
    // is found, so a call without a box does not use it up.
    if (flewIn_)
        return;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    if (!box)
        return;
    flewIn_ = true;
    const NodePtr shadow = child(QStringLiteral("shadowContainer"));
    Tweens& tweens = app().tweens();
    const double pp = p();
    const double x0 = orgImgX;
    const double y0 = orgImgY;
    // Measured after loading, so the resting place follows the box's bounds as they are now, which
    // may differ from those placePicture() used for the column.
    const QRectF picture = box->bounds();
    const auto fly = [&](const NodePtr& target, double seconds, TweenProps from, TweenProps to, Easing::Fn ease,
                         std::function<void()> done = {}) {
        // A template without a shadow needs no special case: the flight is skipped, and so is its
        // completion callback.
        if (!target)
            return;
        TweenVars vars;
        vars.to = std::move(to);
        vars.ease = ease;
        vars.onComplete = std::move(done);
        tweens.fromTo(target, seconds, std::move(from), std::move(vars));
    };
    switch (layout_) {
    case 1: {
        if (shadow)
            shadow->setVisible(true);
        const QPointF end = restingPlace({x0 + 3 * pp, y0}, 8, picture);
        fly(box, 1.5, props({{"rotation", 60}, {"x", x0 + 600}, {"y", y0 + 300}, {"alpha", 0}}),
            props({{"rotation", 8}, {"x", end.x()}, {"y", end.y()}, {"alpha", 1}}), Easing::expoOut);
        // The shadow takes a second longer than the picture and ends 15 to its left with less
        // tilt, 5 degrees against 8.
        fly(shadow, 2.5, props({{"rotation", 30}, {"x", x0 + 600}, {"y", y0 + 300}, {"alpha", 0}}),
            props({{"rotation", 5}, {"x", end.x() - 15}, {"y", end.y()}, {"alpha", 1}}), Easing::expoOut);
        break;
    }
    case 2: {
        box->setVisible(true);
        const std::weak_ptr<Node> weak = weak_from_this();
        // The wanted x lies left of the row, so the clamp decides: with pp 10 and a 100 x 100
        // picture, -10 becomes 5. The shadow follows from the completion callback, because
        // animateShadow() copies the place where the box has come to rest.
        const QPointF end = restingPlace({-pp, 3 * pp}, -5, picture);
        fly(box, 1.5, props({{"rotation", -45}, {"x", -200}, {"y", 200}, {"alpha", 0}}),
            props({{"rotation", -5}, {"x", end.x()}, {"y", end.y()}, {"alpha", 1}}), Easing::expoOut, [weak] {
                if (const auto self = std::dynamic_pointer_cast<FlyerPromoRow>(weak.lock()))
                    self->animateShadow();
            });
        break;
    }
    default:
        if (shadow)
            shadow->setVisible(true);
        // No tilt here: the picture rises 150 to its stored place, and backOut carries it slightly
        // past before it settles.
        fly(box, 1.5, props({{"x", x0}, {"y", y0 + 150}, {"alpha", 1}}), props({{"x", x0}, {"y", y0}, {"alpha", 1}}),
            Easing::backOut);
        fly(shadow, 1.5, props({{"x", x0}, {"y", y0 + 150}, {"alpha", 0}}),
            props({{"x", x0 + 5}, {"y", y0}, {"alpha", 1}}), Easing::backOut);
        break;
    }
    // A picture can finish loading after the row has left the stage. onRemovedFromStage() has
    // already run by then, so the new tweens are ended here.
    if (!stage())
        finishTweens();
}

void FlyerPromoRow::animateShadow()
{
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const NodePtr shadow = child(QStringLiteral("shadowContainer"));
    if (!box || !shadow)
        return;
    // Taken from the box's present state: a picture at (5, 30) tilted by -5 gives a shadow at (15,
    // 33) tilted by -3.
    shadow->setRotation(box->rotation() + 2);
    shadow->setPosition(box->x() + 10, box->y() + 3);
    shadow->setVisible(true);
    if (!stage()) {
        shadow->setAlpha(1);
        return;
    }
    TweenVars vars;
    vars.to = props({{"alpha", 1}});
    app().tweens().fromTo(shadow, 1, props({{"alpha", 0}}), std::move(vars));
}

// The picture must stay first in the list below; in the reverse order a shadow tween started by
// the picture's completion would be missed.
void FlyerPromoRow::finishTweens()
{
    Tweens& tweens = app().tweens();
    // Ending the picture's tween may start the shadow's (layout 2), which then ends too.
    for (const char* name : {"imageContainer", "shadowContainer"})
        if (const NodePtr n = child(QLatin1String(name)))
            tweens.killTweensOf(n.get(), true);
}

void FlyerPromoRow::onRemovedFromStage()
{
    ItemListRow::onRemovedFromStage();
    finishTweens();
}

ScreenArguments FlyerPromoRow::tapArguments() const
{
    ScreenArguments args;
    if (target_ == Target::Promo) {
        args = ItemListRow::tapArguments();
    } else {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("webview"));
        args.screen.set(QStringLiteral("targetViewId"), WebPages::flyerPage(app().config().DOMAIN_ROOT, id));
        args.screen.set(QStringLiteral("preset"), tapPreset());
    }
    // Set for both targets, so it replaces any name the plain row gave. A title "Spring" with the
    // period "1-7 May" becomes "Spring||1-7 May".
    const QString title = datas.str(QStringLiteral("title"));
    args.screen.set(QStringLiteral("name"), thisPeriod.isEmpty() ? title : title + QStringLiteral("||") + thisPeriod);
    // A copy: the list's preset and the configured entry keep their own scroller.
    Record override = tapPresetOverride().copy();
    override.set(QStringLiteral("page_scroller"), QStringLiteral("horizontal"));
    args.preset_override = override;
    return args;
}

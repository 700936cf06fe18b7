/*
 * Builds an advertisement row from the item's record: a picture, titles and a tap area over the
 * whole row. layout() fixes the height H first, since the picture, titles and tap area are all
 * sized or placed by it. The layers go into the wrapper in drawing order, with the transparent tap
 * box last, so it lies above the rest. The tap runs the stored action with the name of the screen
 * the row was laid out on.
 */
#include "views/itemlists/InrowAdRow.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "Startup/ItemlistPage.h"
#include "Startup/Loaders.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"
#include "views/TapFilter.h"

#include <cmath>
#include <tuple>

namespace {

// A transparent w x h box from (0, 0): it gives a holder its size and takes touches.
NodePtr emptyBox(const QString& name, double w, double h)
{
    auto box = Node::create(name);
    box->graphics().beginFill(Qt::black, 0);
    box->graphics().drawRect(0, 0, w, h);
    box->graphics().endFill();
    return box;
}

double number(const QJsonValue& v)
{
    // Blank text is caught before the conversion and, like a result that is not finite, ends as 0,
    // so outline() can multiply and round without further checks.
    const double n = Loose::text(v).trimmed().isEmpty() ? NAN : Loose::number(v);
    return std::isfinite(n) ? n : 0;
}

} // namespace

inrowad_ItemListRow::inrowad_ItemListRow(Initialize& app) : app_(app) {}

inrowad_ItemListRow::~inrowad_ItemListRow() = default;

// Finds the box by the name armTap() gives it, so both must build that name alike. Null when the
// ad has no tap area.
NodePtr inrowad_ItemListRow::tapArea() const
{
    const NodePtr wrapper = child(QStringLiteral("wrapper"));
    return wrapper ? wrapper->child(QStringLiteral("ButtonInrowAd") + datas.str(QStringLiteral("id"))) : nullptr;
}

void inrowad_ItemListRow::layout()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    // Kept for the tap handler, which locks it at the time of the tap and passes an empty name
    // when the screen is gone.
    parentScreen = screen;
    const Record preset = screen ? screen->presets : Record();
    const Record aspect = datas.record(QStringLiteral("aspect_params"));
    const QString adId = datas.str(QStringLiteral("id"));
    const bool tablet = ListStyle::tablet(app_);

    const NodePtr divider = child(QStringLiteral("rowDiv"));
    // The ad's own colour comes before the preset's; with neither, the divider keeps the
    // template's.
    std::optional<quint32> dividerColour = ListStyle::colour(aspect, QStringLiteral("element_rowdiv_color"));
    if (!dividerColour)
        dividerColour = ListStyle::colour(preset, QStringLiteral("contents_ui_color"));
    if (divider && dividerColour)
        Ui::setColor(*divider, *dividerColour, 0.5);

    const double p = ListStyle::indent(app_);
    const Stg* stg = app_.get<Stg>();
    // The stage's width is used once it is known and positive, with the ordinary row width as the
    // fallback.
    const double W = stg && stg->stageWs > 0 ? stg->stageWs : ListStyle::rowWidth(app_);
    H = ItemlistPage::adHeight(datas, tablet);
    // Written as a negation so that a height that is not a number is caught as well as zero and
    // negative ones.
    if (!(H > 0)) {
        // The list gave it no room: titles or a tap area would stand over the next row.
        setVisible(false);
        return;
    }

    if (const NodePtr background = child(QStringLiteral("fullColorContainer"))) {
        background->setWidth(W);
        background->setHeight(H);
    }
    if (divider) {
        // The divider stands on the row's lower edge, and at half the width because it is placed
        // by its middle.
        divider->setY(H);
        divider->setX(W / 2);
        divider->setWidth(W);
    }

    const NodePtr wrapper = child(QStringLiteral("wrapper"));
    const QString tabletPicture = aspect.str(QStringLiteral("element_image_tablet"));
    // A tablet without a picture of its own shows the phone's. The reverse does not hold: a phone
    // ignores the tablet picture.
    const QString picture = tablet && !tabletPicture.isEmpty() ? tabletPicture : aspect.str(QStringLiteral("element_image_phone"));
    if (wrapper && !picture.isEmpty()) {
        // The first layer in the wrapper, so the titles and the tap area added later lie above it.
        const NodePtr box = wrapper->addChild(emptyBox(QStringLiteral("inrowImageBox"), W, H));
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, picture), 0.5, box, W, H, QStringLiteral("inrowImage") + adId,
                               aspect.str(QStringLiteral("element_background_scale")),
                               aspect.str(QStringLiteral("element_background_vAlign")),
                               aspect.str(QStringLiteral("element_background_hAlign")));
    }

    const QJsonValue nav = datas.value(QStringLiteral("navigation_params"));
    const Record navigation(nav.toObject());
    // A record without a target view opens nothing, as no record does.
    const bool navigates = nav.isObject() && !navigation.isEmpty(QStringLiteral("targetView")) &&
                           navigation.str(QStringLiteral("targetView")) != QLatin1String("none");
    // The view is counted when the row is laid out, not when it is tapped, and just for ads that
    // lead somewhere and carry a label.
    if (navigates && !navigation.isEmpty(QStringLiteral("Event_label")))
        if (Stats* stats = app_.get<Stats>())
            stats->trackEvent(QStringLiteral("Inrow"), QStringLiteral("View"), navigation.str(QStringLiteral("Event_label")));

    if (!aspect.isEmpty(QStringLiteral("title")) || !aspect.isEmpty(QStringLiteral("subtitle")))
        layoutTitles(aspect, preset, W, p);
    if (navigates)
        armTap(navigation, W);

    if (divider) {
        // Moved to the last child index, so the divider is drawn over the ad's picture instead of
        // under it.
        if (aspect.flag(QStringLiteral("use_row_div")))
            setChildIndex(divider, numChildren() - 1);
        else
            divider->removeFromParent();
    }
}

void inrowad_ItemListRow::layoutTitles(const Record& aspect, const Record& preset, double W, double p)
{
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr wrapper = child(QStringLiteral("wrapper"));
    const NodePtr box = factory ? factory->create(QStringLiteral("TitlesBox")) : nullptr;
    if (!box || !wrapper)
        return;
    // Two indents on the left, matched by the field width of W - 4 * p: with W 320 and p 10 the
    // titles get 280, leaving 20 on each side.
    box->setX(2 * p);
    double cursor = 0;
    for (const auto& [name, textKey, adPrefix, presetPrefix] :
         {std::tuple{"TitleTF", "title", "element_title", "itemlist_items_title"},
          std::tuple{"SubtitleTF", "subtitle", "element_subtitle", "itemlist_items_subtitle"}}) {
        const auto field = ListStyle::text(*box, QLatin1String(name));
        if (!field)
            continue;
        const QString text = aspect.str(QLatin1String(textKey));
        if (text.isEmpty()) {
            field->removeFromParent();
            continue;
        }
        // The preset's format, under the ad's own when it names a font (an empty
        // colour of the ad keeps the preset's).
        TextFormat f = ListStyle::format(preset, QLatin1String(presetPrefix), field->defaultTextFormat());
        if (!aspect.isEmpty(QLatin1String(adPrefix) + QStringLiteral("_font_type")))
            f = ListStyle::format(aspect, QLatin1String(adPrefix), f);
        field->setDefaultTextFormat(f);
        field->setAutoSize(TextAutoSize::Left);
        field->setWidth(W - 4 * p);
        // The field sits at the running height of the ones before it. A removed field adds
        // nothing, so a lone subtitle starts at 0.
        field->setPosition(0, cursor);
        field->setText(text);
        cursor += field->height();
        outline(field, aspect, QLatin1String(adPrefix));
    }
    titlesHeight = cursor;
    const bool top = aspect.str(QStringLiteral("titles_position")) == QLatin1String("top");
    // With H 200, p 10 and titles 50 high the box goes to 20 at the top or 130 at the bottom,
    // where it ends 20 above the row's edge.
    box->setY(top ? 2 * p : H - 2 * p - cursor);

    if (aspect.flag(QStringLiteral("titles_drop_shadow"))) {
        if (const NodePtr band = factory->create(top ? QStringLiteral("dropshadow_TB") : QStringLiteral("dropshadow_BT"))) {
            band->setName(QStringLiteral("titlesShadow"));
            band->setWidth(W);
            // Covers the titles plus an indent, or half the row when no title took any height.
            band->setHeight(cursor > 0 ? cursor + p : H / 2);
            band->setPosition(0, top ? 0 : H);
            band->setMouseEnabled(false);
            if (const auto c = ListStyle::colour(aspect, QStringLiteral("titles_drop_shadow_color")))
                Ui::setColor(*band, *c, 1);
            // Added before the titles' box, so the band lies behind the text.
            wrapper->addChild(band);
        }
    }
    box->setName(QStringLiteral("TitlesBox"));
    // The titles and their fields take no touches, which leaves them to the tap area.
    box->setMouseEnabled(false);
    box->setMouseChildren(false);
    wrapper->addChild(box);
}

void inrowad_ItemListRow::outline(const NodePtr& field, const Record& aspect, const QString& prefix) const
{
    const QString key = prefix + QStringLiteral("_drop_shadow");
    // An ad that gives no outline size gets no outline for this field.
    if (aspect.isEmpty(key))
        return;
    const Stg* stg = app_.get<Stg>();
    // The size is given in unscaled units: 1.5 at a stage scale of 2 becomes 3. A missing colour
    // means black, and a missing strength becomes 0.
    Helper::addOutline(*field, ListStyle::colour(aspect, key + QStringLiteral("_color")).value_or(0),
                       std::round(number(aspect.value(key)) * (stg ? stg->stageScale : 1)),
                       number(aspect.value(key + QStringLiteral("_strength"))));
}

void inrowad_ItemListRow::armTap(const Record& navigation, double W)
{
    LinkAction link(navigation, datas.record(QStringLiteral("preset_override")));
    // An outside ad without an address has nothing to open.
    if (link.external() && link.externalUrl.isEmpty())
        return;
    const NodePtr wrapper = child(QStringLiteral("wrapper"));
    if (!wrapper)
        return;
    const NodePtr area =
        wrapper->addChild(emptyBox(QStringLiteral("ButtonInrowAd") + datas.str(QStringLiteral("id")), W, H));
    // Stored before the tap is armed, because the handler reads the action from the row and
    // returns when there is none.
    action = std::move(link);
    // The row owns tap_, so the handler holds it weakly; a strong pointer could keep the row alive
    // through its own member.
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, area, [weak] {
        const auto self = std::dynamic_pointer_cast<inrowad_ItemListRow>(weak.lock());
        if (!self || !self->action)
            return;
        const ScreenPtr screen = self->parentScreen.lock();
        self->action->run(self->app_, self, screen ? screen->name() : QString());
    });
}

#include "views/itemlists/ItemListRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");
const QStringList kIconClips = {QStringLiteral("favoriteMC"), QStringLiteral("featuredIcon"),
                                QStringLiteral("attachmentsIcon"), QStringLiteral("videoIcon"),
                                QStringLiteral("galleryIcon")};

bool nonEmptyList(const QJsonValue& v)
{
    return v.isArray() && !v.toArray().isEmpty();
}

} // namespace

ItemListRow::ItemListRow(Initialize& app, QString className) : app_(app), className_(std::move(className)) {}

ItemListRow::~ItemListRow() = default;

std::shared_ptr<ListFavoriteMark> ItemListRow::favoriteMC() const
{
    return std::dynamic_pointer_cast<ListFavoriteMark>(child(QStringLiteral("favoriteMC")));
}

QString ItemListRow::k2ItemPage(const QString& domainRoot, const QString& id)
{
    return domainRoot + QStringLiteral("index.php?option=com_k2&view=item&id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("&template=vennot");
}

double ItemListRow::p() const { return ListStyle::indent(app_); }
double ItemListRow::W() const { return ListStyle::rowWidth(app_); }

void ItemListRow::takeStylingPreset()
{
    const ScreenPtr screen = screenContainer();
    forcedMissing_ = false;
    if (!forced_preset.isEmpty()) {
        const Conf* conf = app_.get<Conf>();
        if (conf && conf->Presets.value(forced_preset).isObject()) {
            Presets = conf->preset(forced_preset);
            return;
        }
        // A row without a style can't be shown sensibly: the screen's preset stands in.
        forcedMissing_ = true;
        app_.debug(kApplication, QStringLiteral("%1: no preset \"%2\", the row takes its screen's preset")
                                     .arg(className_, forced_preset));
    }
    Presets = screen ? screen->presets : Record();
}

QString ItemListRow::tapPreset() const
{
    if (!forced_preset.isEmpty() && !forcedMissing_)
        return forced_preset;
    const ScreenPtr screen = screenContainer();
    return screen ? screen->datas.str(QStringLiteral("preset")) : QString();
}

Record ItemListRow::tapPresetOverride() const
{
    if (!forced_preset.isEmpty() && !forcedMissing_)
        if (const Conf* conf = app_.get<Conf>())
            return conf->preset(forced_preset);
    return Presets;
}

void ItemListRow::layout()
{
    if (cachesAsBitmap())
        setCacheAsBitmap(true);
    TapFilter::useTouchPoints(app_);
    takeStylingPreset();

    const NodePtr background = child(QStringLiteral("fullColorContainer"));
    layoutBackground(background ? background->width() : W(), background ? background->height() : height());

    const Record& preset = Presets;
    ListStyle::formatFields(*this, preset,
                            {{"DateTF", "itemlist_items_date"},
                             {"TitleTF", "itemlist_items_title"},
                             {"SubtitleTF", "itemlist_items_subtitle"}});
    for (const auto& [name, icon] : {std::pair{"featuredIcon", "itemlist_icon_featured"},
                                     std::pair{"attachmentsIcon", "itemlist_icon_attachments"},
                                     std::pair{"videoIcon", "itemlist_icon_video"},
                                     std::pair{"galleryIcon", "itemlist_icon_gallery"}})
        if (auto* clip = dynamic_cast<ListIconClip*>(child(QLatin1String(name)).get()))
            clip->setIconName(QLatin1String(icon));
    if (auto mark = favoriteMC())
        mark->setIconName(QStringLiteral("itemlist_icon_favorite"));
    ListStyle::setIconsFolder(*this, kIconClips, preset.str(QStringLiteral("icons_folder")));
    tintParts();

    id = datas.str(QStringLiteral("id"));
    const double H = height();
    placePicture(H);

    if (auto mark = favoriteMC()) {
        const Datas* d = app_.get<Datas>();
        isFavorite = d && d->checkIfFavorite(QStringLiteral("item"), id);
        mark->setState(isFavorite ? 2 : 1);
    }
    layoutIcons();
    layoutTexts(H);

    ctaArguments = tapArguments();
    armTap();
}

void ItemListRow::layoutBackground(double authoredW, double authoredH)
{
    ListStyle::loadBackground(app_, child(QStringLiteral("bkgImageContainer")), authoredW, authoredH, Presets,
                              QStringLiteral("itemlist_items_background"), QStringLiteral("_"),
                              QStringLiteral("childrenRow_background"));
}

void ItemListRow::tintParts()
{
    const Record& preset = Presets;
    const std::optional<quint32> ui = ListStyle::colour(preset, QStringLiteral("contents_ui_color"));
    if (ui && preset.flag(QStringLiteral("itemlist_items_colorize_icons")))
        for (const QString& name : kIconClips)
            if (const NodePtr clip = child(name))
                Ui::setColor(*clip, *ui, 1);
    if (const NodePtr background = child(QStringLiteral("fullColorContainer")))
        ListStyle::tintBackground(*background, preset, QStringLiteral("itemlist_items_background"));
    if (const NodePtr divider = child(QStringLiteral("rowDiv")); divider && ui)
        Ui::setColor(*divider, *ui, 0.5);
}

void ItemListRow::placePicture(double H)
{
    const double pp = p();
    const double w = W();
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const double boxW = box ? box->width() : 0;
    const double boxH = box ? box->height() : 0;
    if (box)
        box->setPosition(2 * pp, (H - boxH) / 2);
    for (const char* mask : {"circle_mask", "rounded_mask"})
        if (const NodePtr m = child(QLatin1String(mask)); m && box)
            m->setPosition(box->x(), box->y());

    double textX = 3 * pp + boxW;
    if (const NodePtr divider = child(QStringLiteral("rowDiv"))) {
        divider->setWidth(w);
        divider->setX(w / 2);
    }
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = child(QLatin1String(name)))
            n->setWidth(w);

    QString path = datas.str(QStringLiteral("image"));
    if (path.isEmpty() && Presets.flag(QStringLiteral("itemlist_use_default_image")))
        path = Presets.str(QStringLiteral("itemlist_default_image"));
    const bool shown = box && !path.isEmpty() && Presets.flag(QStringLiteral("itemlist_items_show_image"));
    if (shown) {
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, path), 0.5, box, boxW, boxH, {}, pictureScaleMode(),
                               QStringLiteral("center"), QStringLiteral("center"));
        const QString mask = Presets.str(QStringLiteral("itemlist_items_show_image_mask"));
        // Only the template's own mask shapes can be named.
        if (mask != QLatin1String("squared"))
            if (const NodePtr shape = child(mask + QStringLiteral("_mask")))
                box->setMask(shape);
    } else {
        textX = 2 * pp;
        if (box)
            box->removeFromParent();
    }
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF"})
        if (auto field = ListStyle::text(*this, QLatin1String(name))) {
            field->setX(textX);
            field->setWidth(w - textX - 2 * pp);
        }
}

void ItemListRow::layoutIcons()
{
    const double w = W();
    const Record& preset = Presets;
    const NodePtr featured = child(QStringLiteral("featuredIcon"));
    if (preset.flag(QStringLiteral("itemlist_items_show_icons"))) {
        if (featured) {
            if (datas.flag(QStringLiteral("featured")))
                featured->setX(w - featured->width());
            else
                featured->removeFromParent();
        }
        const NodePtr attachments = child(QStringLiteral("attachmentsIcon"));
        double x0 = w - (attachments ? attachments->width() : 0);
        const QJsonValue video = datas.value(QStringLiteral("video"));
        const std::pair<const char*, bool> run[] = {
            {"attachmentsIcon", preset.flag(QStringLiteral("item_show_attachments")) &&
                                    nonEmptyList(datas.value(QStringLiteral("attachments")))},
            {"videoIcon", preset.flag(QStringLiteral("item_show_video")) && !video.isUndefined() && !video.isNull()},
            {"galleryIcon",
             preset.flag(QStringLiteral("item_show_gallery")) && nonEmptyList(datas.value(QStringLiteral("gallery")))},
        };
        for (const auto& [name, shows] : run) {
            const NodePtr icon = child(QLatin1String(name));
            if (!icon)
                continue;
            if (!shows) {
                icon->removeFromParent();
                continue;
            }
            icon->setX(x0);
            x0 -= icon->width();
        }
    } else {
        for (const char* name : {"featuredIcon", "attachmentsIcon", "videoIcon", "galleryIcon"})
            if (const NodePtr icon = child(QLatin1String(name)))
                icon->removeFromParent();
    }
    if (auto mark = favoriteMC()) {
        const NodePtr stillFeatured = child(QStringLiteral("featuredIcon"));
        mark->setX(w - mark->width() - (stillFeatured ? stillFeatured->width() : 0));
    }
}

void ItemListRow::layoutTexts(double H)
{
    const QString created = datas.str(QStringLiteral("created"));
    const std::pair<const char*, QString> lines[] = {
        {"DateTF", Presets.flag(QStringLiteral("itemlist_items_show_date")) ? created : QString()},
        {"TitleTF", datas.str(QStringLiteral("title"))},
        {"SubtitleTF", datas.str(QStringLiteral("subtitle"))},
    };
    double cursor = 0;
    std::vector<std::shared_ptr<TextField>> shown;
    for (const auto& [name, text] : lines) {
        auto field = ListStyle::text(*this, QLatin1String(name));
        if (!field)
            continue;
        if (text.isEmpty()) {
            field->removeFromParent();
            continue;
        }
        field->setY(cursor);
        field->setText(text);
        cursor += field->height();
        shown.push_back(field);
    }
    // One block, centred on the row (a block taller than the row overflows both edges).
    const double shift = (H - cursor) / 2;
    for (const auto& field : shown)
        field->setY(field->y() + shift);
}

ScreenArguments ItemListRow::tapArguments() const
{
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), datas.str(QStringLiteral("category_name")));
    if (Loose::equals(Presets.value(QStringLiteral("itemlist_call_webview")), QJsonValue(1))) {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("webview"));
        args.screen.set(QStringLiteral("targetViewId"), k2ItemPage(app_.config().DOMAIN_ROOT, id));
    } else {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("item"));
        args.screen.set(QStringLiteral("targetViewId"), id);
    }
    args.screen.set(QStringLiteral("preset"), tapPreset());
    args.preset_override = tapPresetOverride();
    return args;
}

void ItemListRow::armTap()
{
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, ctaButton(), [weak] {
        if (const auto self = std::dynamic_pointer_cast<ItemListRow>(weak.lock()))
            self->open();
    });
}

void ItemListRow::open()
{
    Screens* screens = app_.get<Screens>();
    if (!screens)
        return;
    screens->getScreen(ctaArguments, stage(), false, false, shared_from_this());
}

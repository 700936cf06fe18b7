/*
 * Styles, tints and places the named children of an item row from two records, the item's and the
 * preset's. The functions keep no row state: results go into the row's nodes or back to the
 * caller, who passes them on, as from look() to tint(), from flags() to placeRun() and from
 * picturePath() to showsPicture() and loadPicture(). Order matters because placeRun() removes the
 * marks that aren't shown, so naming and tinting come before it in a layout.
 */
#include "views/itemlists/ItemRowKit.h"

#include "Initialize.h"
#include "Startup/Datas.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

namespace ItemRowKit {

namespace {
// A JSON object, a missing value and an empty array all count as no list.
bool nonEmptyList(const QJsonValue& v)
{
    return v.isArray() && !v.toArray().isEmpty();
}
} // namespace

const QStringList& markNames()
{
    static const QStringList names = {QStringLiteral("favoriteMC"), QStringLiteral("featuredIcon"),
                                      QStringLiteral("attachmentsIcon"), QStringLiteral("videoIcon"),
                                      QStringLiteral("galleryIcon")};
    return names;
}

std::shared_ptr<TextField> styleText(const Node& row, const QString& name, const Record& preset, const QString& prefix)
{
    auto field = ListStyle::text(row, name);
    if (field) {
        // The field's current default is the base for the new format, so a second call with
        // another preset would build on the first one's result and not on the template's.
        field->setDefaultTextFormat(ListStyle::format(preset, prefix, field->defaultTextFormat()));
        field->setAutoSize(TextAutoSize::Left);
    }
    return field;
}

Look look(const Record& preset, FillRule rule)
{
    Look l;
    // With the items colour set and the category colour empty, ItemsColour picks
    // itemlist_items_background_color and ItemsWithCategoryColour picks background_color. The test
    // is only for emptiness: a value that is set but unreadable leaves fill without a colour and
    // does not fall back to background_color.
    const bool itemsColour =
        !preset.isEmpty(QStringLiteral("itemlist_items_background_color")) &&
        (rule == FillRule::ItemsColour || !preset.isEmpty(QStringLiteral("itemlist_cat_background_color")));
    l.fill = ListStyle::colour(preset, itemsColour ? QStringLiteral("itemlist_items_background_color")
                                                   : QStringLiteral("background_color"));
    l.fillAlpha = ListStyle::alpha(preset, QStringLiteral("itemlist_items_background_opacity"),
                                   QStringLiteral("background_opacity"));
    l.ui = ListStyle::colour(preset, QStringLiteral("contents_ui_color"));
    l.colorizeMarks = preset.flag(QStringLiteral("itemlist_items_colorize_icons"));
    return l;
}

void tint(const Node& row, const Look& look, const QStringList& marks)
{
    // Without a UI colour the marks and the divider keep the template's colours. The fill below is
    // handled separately, since its alpha applies even when no colour was read.
    if (look.ui && look.colorizeMarks)
        for (const QString& name : marks)
            if (const NodePtr mark = row.child(name))
                Ui::setColor(*mark, *look.ui, 1);
    if (const NodePtr fill = row.child(QStringLiteral("fullColorContainer")))
        ListStyle::tintBackground(*fill, look.fill, look.fillAlpha);
    if (const NodePtr divider = row.child(QStringLiteral("rowDiv")); divider && look.ui)
        Ui::setColor(*divider, *look.ui, 0.5);
}

void stretch(const Node& row, double W)
{
    if (const NodePtr divider = row.child(QStringLiteral("rowDiv"))) {
        divider->setWidth(W);
        divider->setX(W / 2);
    }
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = row.child(QLatin1String(name)))
            n->setWidth(W);
}

QString picturePath(const Record& item, const Record& preset)
{
    QString path = item.str(QStringLiteral("image"));
    if (path.isEmpty() && preset.flag(QStringLiteral("itemlist_use_default_image")))
        path = preset.str(QStringLiteral("itemlist_default_image"));
    return path;
}

bool showsPicture(const QString& path, const Record& preset)
{
    return !path.isEmpty() && preset.flag(QStringLiteral("itemlist_items_show_image"));
}

void loadPicture(Initialize& app, const NodePtr& box, const QString& path, const QString& scale, double fade)
{
    Loaders* loaders = app.get<Loaders>();
    if (!box || !loaders || path.isEmpty())
        return;
    // The size is taken from the box at the time of the call, so the box needs its final size
    // before this.
    loaders->loadImage(ListStyle::serverUrl(app, path), fade, box, box->width(), box->height(), {}, scale,
                       QStringLiteral("center"), QStringLiteral("center"));
}

NodePtr maskPicture(const Node& row, const NodePtr& box, const Record& preset)
{
    const QString mask = preset.str(QStringLiteral("itemlist_items_show_image_mask"));
    // Only the template's own mask shapes can be named.
    if (!box || mask == QLatin1String("squared"))
        return nullptr;
    // "circle" looks for the child circle_mask. The mask is not moved here, so the caller has to
    // line it up with the box, as ItemListRow::placePicture() does.
    const NodePtr shape = row.child(mask + QStringLiteral("_mask"));
    if (shape)
        box->setMask(shape);
    return shape;
}

Flags flags(const Record& item, const Record& preset)
{
    Flags f;
    // With icons switched off all four flags stay false, and placeRun() then takes those icons out
    // of the row. The favourite mark has no flag here and is not affected.
    if (!preset.flag(QStringLiteral("itemlist_items_show_icons")))
        return f;
    const QJsonValue video = item.value(QStringLiteral("video"));
    f.featured = item.flag(QStringLiteral("featured"));
    f.attachments = preset.flag(QStringLiteral("item_show_attachments")) &&
                    nonEmptyList(item.value(QStringLiteral("attachments")));
    f.video = preset.flag(QStringLiteral("item_show_video")) && !video.isUndefined() && !video.isNull();
    f.gallery = preset.flag(QStringLiteral("item_show_gallery")) && nonEmptyList(item.value(QStringLiteral("gallery")));
    return f;
}

// Starting at x = 400 with shown icons 20 and 30 wide, right edges give positions 380 and 350,
// while the plain rule gives 400 and 380; both return 350. A caller using the plain rule therefore
// starts one icon width in from the edge. Hidden and absent icons use up no width.
double placeRun(const Node& row, double x, std::initializer_list<RunMark> run, bool rightEdges)
{
    for (const RunMark& m : run) {
        const NodePtr icon = row.child(QLatin1String(m.name));
        if (!icon)
            continue;
        if (!m.shows) {
            icon->removeFromParent();
            continue;
        }
        if (rightEdges) {
            x -= icon->width();
            icon->setX(x);
        } else {
            icon->setX(x);
            x -= icon->width();
        }
    }
    return x;
}

void nameMarks(const Node& row, const Record& preset)
{
    // The names are set before the folder, because receiving the folder makes a ListIconClip try
    // to load, and it can't do so without a name. A child that is absent or of another type fails
    // the cast and is skipped.
    for (const auto& [name, icon] : {std::pair{"featuredIcon", "itemlist_icon_featured"},
                                     std::pair{"attachmentsIcon", "itemlist_icon_attachments"},
                                     std::pair{"videoIcon", "itemlist_icon_video"},
                                     std::pair{"galleryIcon", "itemlist_icon_gallery"}})
        if (auto* clip = dynamic_cast<ListIconClip*>(row.child(QLatin1String(name)).get()))
            clip->setIconName(QLatin1String(icon));
    if (auto* mark = dynamic_cast<ListFavoriteMark*>(row.child(QStringLiteral("favoriteMC")).get()))
        mark->setIconName(QStringLiteral("itemlist_icon_favorite"));
    ListStyle::setIconsFolder(row, markNames(), preset.str(QStringLiteral("icons_folder")));
}

// Without Datas nothing counts as a favourite. The answer is returned even when there is no mark
// to switch. ItemListRow::layout() calls nameMarks() first, so the mark already has the name and
// folder its loader needs when state 2 asks for the icon.
bool markFavourite(Initialize& app, ListFavoriteMark* mark, const QString& id)
{
    const Datas* datas = app.get<Datas>();
    const bool favourite = datas && datas->checkIfFavorite(QStringLiteral("item"), id);
    if (mark)
        mark->setState(favourite ? 2 : 1);
    return favourite;
}

} // namespace ItemRowKit

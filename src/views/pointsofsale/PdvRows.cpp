/*
 * Lays out one store row for several templates, the layout number choosing the branch in each
 * step. The row reads the store's values and the template's sizes, places its parts as if the
 * picture were there, and then corrects them for the picture, logos and icons that are really
 * shown. The texts are stacked last, since their widths must be final by then. The steps share
 * what they decided through members, and parts not shown are taken out of the row, so the order of
 * the calls matters.
 */
#include "views/pointsofsale/PdvRows.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Geo.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ItemRowKit.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <vector>

namespace {

const QString kApplication = QStringLiteral("application");
// The fields that share one left edge and width. The announcement stays out because several
// layouts give it a width of its own.
const char* const kColumn[] = {"DateTF", "TitleTF", "SubtitleTF", "DistanceTF"};

// A part the template lacks counts as 0 wide, so the sums that use it still hold.
double widthOf(const NodePtr& n) { return n ? n->width() : 0; }

} // namespace

PdvRow::PdvRow(Initialize& app, QString className, int layoutNumber)
    : ItemListRow(app, std::move(className)), layout_(layoutNumber)
{
}

PdvRow::~PdvRow() = default;

// ------------------------------------------------------------------ store values

PdvRow::StoreValues PdvRow::storeValues(const Initialize& app, const Record& item)
{
    // Each value is found through a parameter that names the extra field. Without a configuration
    // every value is empty, which the later steps read as "not shown".
    const Conf* conf = app.get<Conf>();
    const QJsonValue fields = item.value(QStringLiteral("extra_fields"));
    const auto pick = [&](const char* param) {
        return conf ? Helper::pickExtraField(fields, conf->Params.str(QLatin1String(param))) : QString();
    };
    StoreValues v;
    v.open = pick("pos_open_ef");
    v.announce = pick("pos_announce_ef");
    v.mainLogo = pick("pos_main_logo_ef");
    v.subLogo = pick("pos_sub_logo_ef");
    v.address = pick("pos_address_ef");
    v.postalCode = pick("pos_postal_code_ef");
    v.city = pick("pos_city_ef");
    v.province = pick("pos_province_ef");
    return v;
}

// On one line the result is "Via Roma 1 20121 Milano (MI)"; otherwise the line breaks after the
// street. Only layout 2 asks for the single line.
QString PdvRow::address(const StoreValues& v, bool oneLine)
{
    return v.address + (oneLine ? QStringLiteral(" ") : QStringLiteral("\n")) + v.postalCode + QLatin1Char(' ') +
           v.city + QStringLiteral(" (") + v.province + QLatin1Char(')');
}

// A distance that came with the item is not enough: the app must also have a position, since the
// line is worded as the distance from the user.
bool PdvRow::showsDistance(const Initialize& app, const Record& item)
{
    const Geo* geo = app.get<Geo>();
    return !item.str(QStringLiteral("distance")).isEmpty() && geo && geo->hasPosition();
}

// Code "1" gives "pdv_itemlist_open_state_rev_1" for layout 6 and "pdv_itemlist_open_state_1" for
// the others.
QString PdvRow::openStateIcon(int layoutNumber, const QString& code)
{
    return (layoutNumber == 6 ? QStringLiteral("pdv_itemlist_open_state_rev_") : QStringLiteral("pdv_itemlist_open_state_")) +
           code;
}

// ------------------------------------------------------------------ helpers

std::shared_ptr<TextField> PdvRow::field(const char* name) const
{
    return ListStyle::text(*this, QLatin1String(name));
}

// Fields the template doesn't have are skipped, so the same call serves every layout.
void PdvRow::setColumn(double x, double width)
{
    for (const char* name : kColumn)
        if (auto f = field(name)) {
            f->setX(x);
            f->setWidth(width);
        }
}

// The picture is fitted to the size the box has at the time of the call, so any resizing of the
// box must come before it. The two alignments say where it rests in the room left over.
void PdvRow::loadLogo(const NodePtr& box, const QString& path, double fade, const char* vAlign, const char* hAlign)
{
    if (Loaders* loaders = app().get<Loaders>(); loaders && box)
        loaders->loadImage(ListStyle::serverUrl(app(), path), fade, box, box->width(), box->height(), {},
                           QStringLiteral("proportionalInside"), QLatin1String(vAlign), QLatin1String(hAlign));
}

// ------------------------------------------------------------------ the layout

void PdvRow::layout()
{
    setCacheAsBitmap(true);
    TapFilter::useTouchPoints(app());
    takeStylingPreset();
    const Record& preset = Presets;
    p_ = p();
    W_ = W();

    // The background picture at the fill's template size (pdv3: across the row, at the end).
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    // Without a fill the row's own height is used, and further down its own width.
    const double fillH = fill ? fill->height() : height();
    const auto loadBackground = [this, &preset, fillH](double w) {
        ListStyle::loadBackground(app(), child(QStringLiteral("bkgImageContainer")), w, fillH, preset,
                                  QStringLiteral("itemlist_items_background"), QStringLiteral("_"),
                                  QStringLiteral("childrenRow_background"));
    };
    if (layout_ != 3)
        loadBackground(fill ? fill->width() : W_);

    ItemRowKit::styleText(*this, QStringLiteral("TitleTF"), preset, ItemRowKit::TitleFont);
    ItemRowKit::styleText(*this, QStringLiteral("SubtitleTF"), preset, ItemRowKit::SubtitleFont);
    ItemRowKit::styleText(*this, QStringLiteral("DistanceTF"), preset, ItemRowKit::PrimaryFont);
    ItemRowKit::styleText(*this, QStringLiteral("AnnounceTF"), preset, ItemRowKit::SecondaryFont);
    ItemRowKit::styleText(*this, QStringLiteral("DateTF"), preset, ItemRowKit::DateFont);

    ItemRowKit::nameMarks(*this, preset);
    if (auto* announce = dynamic_cast<ListIconClip*>(child(QStringLiteral("announceIcon")).get())) {
        announce->setIconName(QStringLiteral("pdv_itemlist_icon_announce"));
        announce->setIconsFolder(preset.str(QStringLiteral("icons_folder")));
    }
    // The announcement, open-state and distance icons keep their own colours.
    ItemRowKit::tint(*this, ItemRowKit::look(preset, ItemRowKit::FillRule::ItemsWithCategoryColour),
                     ItemRowKit::markNames());

    id = datas.str(QStringLiteral("id"));
    // The height the texts are later centred in and, for layout 6, the height the row is cut to.
    thisH = height();
    store = storeValues(app(), datas);
    AddressStr = address(store, layout_ == 2);
    const NodePtr box = child(QStringLiteral("imageContainer"));
    // The picture's size is kept because showPicture() may take the box out of the row, while
    // layout 6 still leaves its height free above the announcement.
    pictureW_ = widthOf(box);
    pictureH_ = box ? box->height() : 0;
    // Kept because loadMainLogo() may remove the logo, and the sub logo of layouts 2 and 3 still
    // takes its height on the row from this place.
    if (const NodePtr logo = child(QStringLiteral("mainLogoContainer")))
        mainLogoAt_ = QPointF(logo->x(), logo->y());
    // Layout 3 lines its picture up with the title and falls back to this height when the item has
    // no title.
    if (const auto title = field("TitleTF"))
        titleTemplateY_ = title->y();

    // From here the order counts. The main logo is set on the picture while the picture's box is
    // surely still in the row. showPicture() then settles the column widths, which placeSubLogo()
    // narrows, and stackTexts() needs the final widths because in layouts 2 and 3 the height of a
    // text decides where the next one goes.
    placeParts();
    isFavorite = ItemRowKit::markFavourite(app(), favoriteMC().get(), id);
    placeMainLogoOnPicture();
    showPicture();
    loadMainLogo();
    placeSubLogo();
    placeIconStrips();
    showOpenState();
    stackTexts();
    if (layout_ == 3)
        loadBackground(W_);
    // Runs after stackTexts(), whose final nextY tells whether the content is higher than the row.
    if (layout_ == 6)
        finishPdv6();

    ctaArguments = tapArguments();
    armTap();
}

void PdvRow::placeParts()
{
    // Every width here leaves room for the picture; showPicture() widens the column later if there
    // is none. With p 10, W 400 and pw 100, the default case puts the picture at 20 and the column
    // at 130, 250 wide, so it ends at 380. Layout 5 puts the picture at 280 and the column at 20,
    // 250 wide, which leaves a gap of 10 between them.
    const double p = p_, W = W_, pw = pictureW_;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const NodePtr mainLogo = child(QStringLiteral("mainLogoContainer"));
    const NodePtr subLogo = child(QStringLiteral("subLogoContainer"));
    const auto announce = field("AnnounceTF");
    switch (layout_) {
    case 2:
    case 3:
        if (mainLogo)
            mainLogo->setX(2 * p);
        if (box)
            box->setX(W - pw - 2 * p); // its y comes with the text block
        setColumn(2 * p, W - pw - 4 * p);
        if (announce) {
            announce->setX(2 * p);
            announce->setWidth(W - 4 * p);
        }
        break;
    case 5:
        if (box)
            box->setPosition(W - pw - 2 * p, 0);
        if (subLogo)
            subLogo->setX(W - pw - 2 * p);
        setColumn(2 * p, W - 5 * p - pw);
        break;
    case 6:
        if (box)
            box->setPosition(W - pw - 2 * p, 2 * p);
        // The widths wait for the picture's decision.
        setColumn(2 * p, W - 4 * p);
        if (announce) {
            announce->setX(2 * p);
            announce->setWidth(W - 4 * p);
        }
        if (subLogo)
            subLogo->setX(2 * p);
        break;
    default: // 1 and 4: the picture at the left
        if (box)
            box->setPosition(2 * p, (thisH - pictureH_) / 2);
        setColumn(3 * p + pw, W - 5 * p - pw);
        break;
    }
    // The masks are children of the row, not of the picture's box, so they don't follow when it
    // moves and must be placed with it.
    if (box)
        for (const char* mask : {"rounded_mask", "circle_mask"})
            if (const NodePtr m = child(QLatin1String(mask)))
                m->setPosition(box->x(), box->y());
    // The distance line starts after its icon and gives up the same room at its end. With the
    // title at 130 and 250 wide and an icon 20 wide, p being 10, the text starts at 152 and is 228
    // wide, so both lines end at 380.
    if (layout_ == 4) {
        const auto title = field("TitleTF");
        const double x = title ? title->x() : 3 * p + pw;
        const double w = title ? title->width() : W - 5 * p - pw;
        const NodePtr icon = child(QStringLiteral("distanceIconContainer"));
        const double iw = widthOf(icon);
        if (icon)
            icon->setX(x);
        if (auto distance = field("DistanceTF")) {
            distance->setX(x + iw + 0.2 * p);
            distance->setWidth(w - iw - 0.2 * p);
        }
        if (announce) {
            announce->setX(x);
            announce->setWidth(w);
        }
    }
    ItemRowKit::stretch(*this, W);
}

// Handles only the layouts whose main logo depends on the picture or has a fixed left edge.
// Layouts 2 and 3 got theirs in placeParts(), and layout 6 waits for finishPdv6(). Example for
// layouts 1 and 4: a picture at (20, 10) of 100 by 80 and a logo of 40 by 40 give the logo (50,
// 70), half of it above the picture's bottom edge at 90 and half below.
void PdvRow::placeMainLogoOnPicture()
{
    const NodePtr logo = child(QStringLiteral("mainLogoContainer"));
    const NodePtr box = child(QStringLiteral("imageContainer"));
    if (!logo)
        return;
    if (layout_ == 5) {
        // Only the left edge; stackTexts() sets the height when the logo is shown.
        logo->setX(2 * p_);
    } else if ((layout_ == 1 || layout_ == 4) && box) {
        // Centred on the picture's bottom edge.
        logo->setPosition(box->x() + (pictureW_ - logo->width()) / 2, box->y() + pictureH_ - logo->height() / 2);
    }
}

void PdvRow::showPicture()
{
    const double p = p_, W = W_;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const QString path = ItemRowKit::picturePath(datas, Presets);
    // Later steps read this flag instead of looking for the box, and they use it to choose between
    // the place under the picture and the one without it.
    pictureShown_ = box && ItemRowKit::showsPicture(path, Presets);
    if (pictureShown_) {
        ItemRowKit::loadPicture(app(), box, path);
        ItemRowKit::maskPicture(*this, box, Presets);
    } else {
        // The column takes the picture's room; pdv6 keeps its place for the logo and the announcement.
        if (box)
            box->removeFromParent();
        const auto announce = field("AnnounceTF");
        switch (layout_) {
        case 2:
        case 3:
            // Wider than in the other layouts: with p 10 and W 400 the column runs from 20 to 390,
            // while a width of W - 4 * p ends at 380.
            setColumn(2 * p, W - 3 * p);
            if (announce)
                announce->setWidth(W - 3 * p);
            break;
        case 5:
            setColumn(2 * p, W - 4 * p);
            break;
        case 6:
            break;
        default:
            setColumn(2 * p, W - 4 * p);
            if (layout_ == 4) {
                if (announce) {
                    announce->setX(2 * p);
                    announce->setWidth(W - 4 * p);
                }
                // The icon and the distance line of placeParts() again, now from the row's left
                // margin.
                const NodePtr icon = child(QStringLiteral("distanceIconContainer"));
                const double iw = widthOf(icon);
                if (icon)
                    icon->setX(2 * p);
                if (auto distance = field("DistanceTF")) {
                    distance->setX(2 * p + iw + 0.2 * p);
                    distance->setWidth(W - 4 * p - iw - 0.2 * p);
                }
            }
            break;
        }
    }
    // With p 10, W 400 and a picture 100 wide, the column is 250 wide and ends at 270, 10 before
    // the picture; without the picture it is 360 wide.
    if (layout_ == 6) {
        // The title's width, then the rest of the column takes it.
        const double w = W - 4 * p - (pictureShown_ ? pictureW_ + p : 0);
        for (const char* name : kColumn)
            if (auto f = field(name))
                f->setWidth(w);
    }
}

void PdvRow::loadMainLogo()
{
    // Layout 3 never shows a main logo, even when its template has the container. Elsewhere the
    // store must name a logo and the item must have a picture path.
    const NodePtr logo = child(QStringLiteral("mainLogoContainer"));
    // The picture's path decides, not whether the picture shows.
    mainLogoShown_ = logo && layout_ != 3 && !ItemRowKit::picturePath(datas, Presets).isEmpty() &&
                     !store.mainLogo.isEmpty();
    if (!mainLogoShown_) {
        if (logo)
            logo->removeFromParent();
        return;
    }
    // In layouts 2 and 5 the logo stands at the left above the texts, so it rests against that
    // side of its box; in the others it is centred, as its box is on the picture.
    switch (layout_) {
    case 2: loadLogo(logo, store.mainLogo, 0.2, "top", "left"); break;
    case 5: loadLogo(logo, store.mainLogo, 0.2, "center", "left"); break;
    case 6: loadLogo(logo, store.mainLogo, 0, "center", "center"); break;
    default: loadLogo(logo, store.mainLogo, 0.2, "center", "center"); break;
    }
}

void PdvRow::placeSubLogo()
{
    const double p = p_, W = W_;
    const NodePtr logo = child(QStringLiteral("subLogoContainer"));
    // Decided by the store's value alone, with or without a picture.
    subLogoShown_ = logo && !store.subLogo.isEmpty();
    if (!subLogoShown_) {
        if (logo)
            logo->removeFromParent();
        return;
    }
    const double sw = logo->width();
    const auto title = field("TitleTF");
    // The title narrows by the logo; `others` take its new width.
    const auto narrowTitle = [&](std::initializer_list<const char*> others) {
        // The title is the measure for the other fields, so without one nothing is narrowed.
        if (!title)
            return;
        // With a title 250 wide and a logo 50 wide, the title and the fields listed all become 200
        // wide. The others copy the title's width instead of subtracting, so they end at one edge
        // even if their widths differed before.
        title->setWidth(title->width() - sw);
        for (const char* name : others)
            if (auto f = field(name))
                f->setWidth(title->width());
    };
    switch (layout_) {
    case 2:
        // Under the picture's height when there is a picture, else at the main logo's template
        // height. This is the place before centring; stackTexts() adds the offset.
        logo->setPosition(W - sw - 2 * p, mainLogoAt_.y() + (pictureShown_ ? pictureH_ : 0));
        loadLogo(logo, store.subLogo, 0.2, "top", "right");
        narrowTitle({"SubtitleTF", "DistanceTF"});
        break;
    case 3: {
        const NodePtr box = child(QStringLiteral("imageContainer"));
        // Lined up with the picture it will stand under, or set in from the right edge when there
        // is none.
        logo->setX(pictureShown_ && box ? box->x() : W - sw - 2 * p);
        loadLogo(logo, store.subLogo, 0.2, "center", "center");
        // Here the announcement gives up the room for the logo, and the title column keeps its
        // width.
        if (auto announce = field("AnnounceTF"))
            announce->setWidth(announce->width() - sw);
        break; // its y comes with the text block
    }
    case 4:
        logo->setX(W - sw - p);
        loadLogo(logo, store.subLogo, 0.2, "center", "right");
        narrowTitle({"AnnounceTF", "SubtitleTF", "DateTF"});
        break;
    case 5:
        // The logo's left edge was set in placeParts(), and its height follows in stackTexts().
        loadLogo(logo, store.subLogo, 0.2, "center", "right");
        narrowTitle({"SubtitleTF", "DateTF"});
        break;
    case 6:
        // No text is narrowed, because in this layout the logo gets a line of its own below the
        // texts.
        loadLogo(logo, store.subLogo, 0, "center", "right");
        break;
    default:
        logo->setX(W - sw - p);
        loadLogo(logo, store.subLogo, 0.2, "center", "right");
        narrowTitle({"SubtitleTF", "DateTF"});
        break;
    }
}

void PdvRow::placeIconStrips()
{
    if (layout_ >= 2 && layout_ <= 4) {
        layoutIcons(); // the plain rows' single strip
        return;
    }
    const ItemRowKit::Flags shown = ItemRowKit::flags(datas, Presets);
    // With icons switched on, layout 5 shows the announcement icon for any announcement text,
    // while layout 1 needs the value to be exactly "1".
    const bool icons = Presets.flag(QStringLiteral("itemlist_items_show_icons"));
    // pdv6's top strip holds the featured icon alone.
    const bool announced = icons && layout_ != 6 &&
                           (layout_ == 5 ? !store.announce.isEmpty() : store.announce == QLatin1String("1"));
    // Each strip from the right edge leftwards, icon against icon.
    const double top = ItemRowKit::placeRun(*this, W_, {{"announceIcon", announced}, {"featuredIcon", shown.featured}}, true);
    ItemRowKit::placeRun(*this, W_,
                         {{"attachmentsIcon", shown.attachments}, {"videoIcon", shown.video}, {"galleryIcon", shown.gallery}},
                         true);
    // The mark goes directly to the left of the top strip, whose left end the first run returned.
    if (auto mark = favoriteMC())
        mark->setX(top - mark->width());
}

void PdvRow::showOpenState()
{
    const NodePtr holder = child(QStringLiteral("openMC"));
    if (!holder)
        return;
    // In the top right corner, flush with both edges; the other layouts keep the template's place.
    if (layout_ == 6)
        holder->setPosition(W_ - holder->width(), 0);
    if (store.open.isEmpty()) {
        app().debug(kApplication, QStringLiteral("%1 %2: no open state, no icon").arg(kind(), id));
        return;
    }
    Loaders* loaders = app().get<Loaders>();
    const QString icon = openStateIcon(layout_, store.open);
    const QString address = loaders ? loaders->iconAddress(icon, Presets.str(QStringLiteral("icons_folder"))) : QString();
    // A missing loader also ends here, since its address is empty, so the pointer can be used
    // below without another check.
    if (address.isEmpty())
        return;
    // A code the icon pack has no icon for leaves the holder as it is.
    const std::weak_ptr<Node> weak = weak_from_this();
    // Registered before the load starts, so that an early failure is heard too. The handler holds
    // the row weakly: a load still under way doesn't keep a discarded row alive, and a late error
    // then does nothing.
    holder->once(
        OpenStateLoaded + QStringLiteral("_error"),
        [weak, icon](Event&) {
            if (const auto self = std::dynamic_pointer_cast<PdvRow>(weak.lock()))
                self->app().debug(kApplication,
                                  QStringLiteral("%1 %2: no icon \"%3\"").arg(self->kind(), self->id, icon));
        },
        weak);
    // At the holder's own size (a template may scale the holder).
    const QSizeF own = holder->bounds().size();
    loaders->loadImage(address, 0, holder, own.width(), own.height(), {}, QStringLiteral("proportionalInside"),
                       QStringLiteral("center"), QStringLiteral("center"), false,
                       OpenStateLoaded, false, false);
}

void PdvRow::stackTexts()
{
    // The lines are first stacked from the top with nextY as the running height, and the whole
    // block is then shifted to the middle of the row. Layout 6 skips the shift and stays at the
    // top.
    const double p = p_;
    // Layouts 2 and 3 advance by the height of the text itself, so a wrapped title pushes the next
    // line down. The others advance by the field's fixed height, whatever the text.
    const bool byText = layout_ == 2 || layout_ == 3;
    distanceShown_ = showsDistance(app(), datas);
    const NodePtr mainLogo = mainLogoShown_ ? child(QStringLiteral("mainLogoContainer")) : nullptr;
    const NodePtr subLogo = subLogoShown_ ? child(QStringLiteral("subLogoContainer")) : nullptr;
    const NodePtr distanceIcon = child(QStringLiteral("distanceIconContainer"));
    std::vector<NodePtr> moved; // what the centring moves

    // The start of the stack also counts as part of its height when it is centred.
    nextY = 0;
    switch (layout_) {
    case 2:
        nextY = p;
        if (mainLogo) {
            mainLogo->setY(p);
            nextY += mainLogo->height();
            moved.push_back(mainLogo);
        }
        break;
    case 3: nextY = p; break;
    case 5:
        if (mainLogo) {
            mainLogo->setY(0);
            nextY = mainLogo->height();
            moved.push_back(mainLogo);
        }
        break;
    case 6: nextY = 2 * p; break;
    default: break;
    }

    const auto line = [&](const char* name, const QString& text, bool shows) -> std::shared_ptr<TextField> {
        auto f = field(name);
        if (!f)
            return nullptr;
        // A line not shown is removed and adds no height, so the next one moves up into its place.
        if (!shows) {
            f->removeFromParent();
            return nullptr;
        }
        f->setY(nextY);
        f->setText(text);
        nextY += byText ? f->textHeight() : f->height();
        moved.push_back(f);
        return f;
    };
    const QString created = datas.str(QStringLiteral("created"));
    const QString title = datas.str(QStringLiteral("title"));
    line("DateTF", created, !created.isEmpty() && Presets.flag(QStringLiteral("itemlist_items_show_date")));
    const auto titleField = line("TitleTF", title, !title.isEmpty());
    line("SubtitleTF", AddressStr, true);
    const auto distance = line("DistanceTF",
                               datas.str(QStringLiteral("distance")) + Conf::userText(app(), QStringLiteral("FROM_YOUR_POSITION")),
                               distanceShown_);
    // The icon depends on the line, not only on the distance: if the template has no such field,
    // the icon goes as well.
    if (distanceIcon) {
        if (distance) {
            // A square as high as the distance line, at its start; the icon fills the
            // box's own (template) area, which the box's scale then sizes.
            const QSizeF own = distanceIcon->bounds().size();
            distanceIcon->setWidth(distance->height());
            distanceIcon->setHeight(distance->height());
            distanceIcon->setY(distance->y());
            // It has the line's height on the row by now, so the common shift keeps the two side
            // by side.
            moved.push_back(distanceIcon);
            Loaders* loaders = app().get<Loaders>();
            const QString address = loaders ? loaders->iconAddress(QStringLiteral("pdv_itemlist_distance"),
                                                                   Presets.str(QStringLiteral("icons_folder")))
                                            : QString();
            if (!address.isEmpty())
                loaders->loadImage(address, 0, distanceIcon, own.width(), own.height(), {},
                                   QStringLiteral("proportionalInside"), QStringLiteral("center"),
                                   QStringLiteral("center"), false, {}, false, false);
        } else {
            distanceIcon->removeFromParent();
        }
    }
    // Layout 6 is not centred, so the logo needs no place among the parts to be moved.
    if (layout_ == 6 && subLogo) {
        subLogo->setY(nextY);
        nextY += subLogo->height();
    }
    // Layouts 1 and 5 never write the announcement as text, and line() removes the field there if
    // the template has one.
    const bool announceLine = layout_ != 1 && layout_ != 5 && !store.announce.isEmpty();
    // With p 10 and a picture 80 high, the picture's place ends at 100: a stack that reached 90
    // goes on at 110, one that reached 120 stays as it is. This holds without a picture too, as
    // its place is kept.
    if (layout_ == 6 && announceLine) {
        // Below the picture's place at least.
        const double pictureBottom = 2 * p + pictureH_;
        if (nextY <= pictureBottom)
            nextY = pictureBottom + p;
    }
    line("AnnounceTF", store.announce, announceLine);

    if (layout_ == 6)
        return; // from the top, not centred
    // A row 200 high with 150 of content shifts by 25. Content higher than the row gives a
    // negative shift, so it runs over equally at the top and the bottom.
    yOffset = (thisH - nextY) / 2;
    for (const NodePtr& n : moved)
        n->setY(n->y() + yOffset);

    const NodePtr box = pictureShown_ ? child(QStringLiteral("imageContainer")) : nullptr;
    // The masks were set before the picture got its final height on the row, so they are moved
    // again after each such change.
    const auto masksToPicture = [this, &box] {
        for (const char* mask : {"rounded_mask", "circle_mask"})
            if (const NodePtr m = child(QLatin1String(mask)))
                m->setPosition(box->x(), box->y());
    };
    switch (layout_) {
    case 2:
        // Not among the moved parts, so the same shift is added here by hand.
        if (subLogo)
            subLogo->setY(subLogo->y() + yOffset);
        if (box) {
            // The picture's top goes to the top of the centred block, while the first text starts
            // p lower.
            box->setY(yOffset);
            masksToPicture();
        }
        break;
    case 3:
        // The picture is lined up with the title only when the template has this part, which is
        // hidden and serves as a measure: its width gives both sides of the masks. The title has
        // already been shifted, so its height on the row is final.
        if (const NodePtr dim = child(QStringLiteral("imageDim"))) {
            dim->setVisible(false);
            if (box) {
                box->setY(titleField ? titleField->y() : titleTemplateY_);
                for (const char* mask : {"rounded_mask", "circle_mask"})
                    if (const NodePtr m = child(QLatin1String(mask))) {
                        m->setWidth(dim->width());
                        m->setHeight(dim->width());
                    }
                masksToPicture();
            }
        }
        // Directly under the picture, or at the main logo's template height plus the shift when no
        // picture is shown.
        if (subLogo)
            subLogo->setY(box ? box->y() + pictureH_ : mainLogoAt_.y() + yOffset);
        break;
    case 5:
        if (box) {
            box->setY(yOffset);
            masksToPicture();
        }
        // One p below the picture, or at the top of the centred block without one.
        if (subLogo)
            subLogo->setY(box ? box->y() + pictureH_ + p : yOffset);
        break;
    default: break;
    }
}

void PdvRow::finishPdv6()
{
    const double p = p_;
    // The picture's place is worked out from the row's width here. With p 10, W 400, a picture of
    // 100 by 80 and a logo of 40 by 40, the logo goes to (310, 80), centred across the picture's
    // bottom edge at 100. Without a picture it takes the top right corner, 20 in from both edges.
    if (const NodePtr logo = mainLogoShown_ ? child(QStringLiteral("mainLogoContainer")) : nullptr) {
        if (pictureShown_)
            logo->setPosition(W_ - pictureW_ - 2 * p + (pictureW_ - logo->width()) / 2,
                              2 * p + pictureH_ - logo->height() / 2);
        else
            logo->setPosition(W_ - logo->width() - 2 * p, 2 * p);
    }
    // The slot is the template's height: what runs past it is cut at the row's edge
    // instead of lying over the next row.
    if (nextY > thisH)
        app().debug(kApplication, QStringLiteral("%1 %2: %3 units of content in a %4 unit row, cut at its edge")
                                      .arg(kind(), id)
                                      .arg(nextY)
                                      .arg(thisH));
    // Set for every row of this layout, whether or not its content fits; the message above only
    // reports the rows that lose something.
    setScrollRect(QRectF(0, 0, W_, thisH));
}

/*
 * Lays out a store's page by running news_item's steps with store blocks between them, fed from
 * the record's extra_fields through ids that configuration parameters name. layOutPage does a
 * first pass for the header blocks, makes the info boxes, then calls keepRendering for what stands
 * below. The blocks share nextY_, the running lower edge: a block places itself there and moves it
 * on, so the order of calls is the order on the page. Parts without a value are taken off the page
 * or noted in leftOut_, which ends up in one debug line.
 */
#include "views/pointsofsale/pdv_item.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/items/InfoBoxes.h"
#include "views/items/ItemPart.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/varH_extrafield_row.h"

namespace {

const QString kApplication = QStringLiteral("application");

// The header icons right of the picture, in the order they take their places from the
// right edge, with their icons.
const char* const kStripIcons[][2] = {{"attachmentsIcon", "item_icon_attachments"},
                                      {"videoIcon", "item_icon_video"},
                                      {"galleryIcon", "item_icon_gallery"}};

} // namespace

pdv_item::pdv_item(Initialize& app) : news_item(app, QStringLiteral("pdv_item")) {}

pdv_item::~pdv_item()
{
    // keepRendering sets boxListener_ back to 0 when it takes the listener off, so a page that has
    // had its second pass removes nothing here.
    if (boxListener_)
        removeListener(boxListener_);
}

// Takes the field's key itself, not a parameter name: callers pass param(...) as the key. The open
// state, departments and services are read this way, the other store values through byId.
QString pdv_item::fieldByKey(const QJsonValue& extraFields, const QString& key)
{
    return Helper::extraFieldAt(extraFields, key);
}

// Without a Conf the result is empty, so callers treat a missing configuration like an unset
// parameter.
QString pdv_item::param(const char* key) const
{
    const Conf* conf = app().get<Conf>();
    return conf ? conf->Params.str(QLatin1String(key)) : QString();
}

// A lookup in two steps: byId("pos_announce_ef") first reads the parameter of that name, then
// hands its content to pickExtraField as the id to find among the record's extra fields.
QString pdv_item::byId(const char* paramKey) const
{
    return Helper::pickExtraField(record_.value(QStringLiteral("extra_fields")), param(paramKey));
}

int pdv_item::gridColumns() const
{
    return ExtraFieldGrid::deviceColumns(app());
}

// ------------------------------------------------------------------ the layout

void pdv_item::layOutPage()
{
    prepare();
    // Leaves nextY_ at the lower end of the header blocks, which is where keepRendering goes on
    // stacking.
    layOutBlocks();
    // The boxes are made now and placed by the second pass, which a variable box would
    // start on "boxCompleted"; a store has none, so the page starts it itself.
    const std::weak_ptr<Node> weak = weak_from_this();
    // The callback holds the page weakly, so a waiting listener does not keep it alive, and an
    // event after the page is gone does nothing.
    boxListener_ = addListener(
        varH_extrafield_row::BoxCompleted,
        [weak](Event&) {
            if (const auto self = std::dynamic_pointer_cast<pdv_item>(weak.lock()))
                self->keepRendering();
        },
        weak);
    makeBoxes();
    // Must follow makeBoxes, since the second pass places the boxes gathered there. Had
    // "boxCompleted" already started that pass, this call would return at the deferredPasses_
    // check. The background comes after it, when nextY_ has taken in all the blocks.
    keepRendering();
    layOutBackground();
    wireShare();
    wireFavorite();
}

void pdv_item::prepare()
{
    news_item::prepare();
    // The store's related items are those of its record, whatever the screen was given.
    const QJsonValue related = record_.value(QStringLiteral("related"));
    // An empty list still sets Related, while a missing, null or wrongly typed value resets it. Of
    // the latter, just the wrong type is logged: a store without the entry is a normal case.
    if (related.isArray())
        Related = related.toArray();
    else
        Related.reset();
    if (!related.isUndefined() && !related.isNull() && !related.isArray())
        app().debug(kApplication, QStringLiteral("store page: \"related\" is not a list: no related stores"));
}

void pdv_item::applyTextStyles()
{
    news_item::applyTextStyles();
    // Title and subtitle keep their centre, their lines centred like the logos'.
    for (const char* name : {"TitleTF", "SubtitleTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            // The format is read back, changed in its alignment alone and set again, so the rest
            // of what the base's styles gave the field stays.
            TextFormat format = tf->defaultTextFormat();
            format.align = TextAlign::Center;
            tf->setTextFormat(format);
            tf->setAutoSize(TextAutoSize::Center);
        }
    if (const auto note = ItemLayout::field(*this, QStringLiteral("subLogoTF"))) {
        // The secondary style goes on first; the centring below is then written over the alignment
        // it brings.
        styles_.secondary.applyTo(*note);
        TextFormat format = note->defaultTextFormat();
        format.align = TextAlign::Center;
        note->setTextFormat(format);
        note->setAutoSize(TextAutoSize::Center);
    }
    if (const auto announce = ItemLayout::field(*this, QStringLiteral("AnnounceTF"))) {
        announce->setStyleSheet(styles_.secondarySheet);
        announce->setAutoSize(TextAutoSize::Left);
    }
}

void pdv_item::placeColumns()
{
    news_item::placeColumns();
    // Sets a field's left edge and gives it the same margin on the right. Autosizing is off
    // meanwhile so the field cannot resize itself between the two settings, and its former mode
    // returns afterwards. With W_ 400 and p_ 10 the title starts at 30 and is 340 wide, the
    // subtitle at 20 with 360.
    const auto column = [this](const char* name, double x) {
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            const TextAutoSize size = tf->autoSize();
            tf->setAutoSize(TextAutoSize::None);
            tf->setX(x);
            tf->setWidth(W_ - 2 * x);
            tf->setAutoSize(size);
        }
    };
    column("TitleTF", 3 * p_);
    column("SubtitleTF", 2 * p_);
    column("AnnounceTF", 2 * p_);
    column("subLogoTF", 2 * p_);
}

// The order matters beyond the stacking: the main logo and the icon strip measure from imageH_ and
// pictureShown_, so both come after the picture. The open state lies at the page's origin and
// takes no height, hence its place before nextY_ is reset.
void pdv_item::layOutBlocks()
{
    layOutOpenState();
    nextY_ = 0;
    imageH_ = Loose::real(preset_.device(QStringLiteral("item_image_height"), ItemLayout::tablet(app())), 0);
    layOutPicture();
    layOutMainLogo();
    layOutIconStrip();
    nextY_ += p_;
    layOutDate();
    layOutTitle();
    layOutSubtitle();
    nextY_ += p_;
    layOutAnnouncement();
    layOutSubLogo();
    nextY_ += 2 * p_;
}

void pdv_item::layOutOpenState()
{
    const NodePtr holder = child(QStringLiteral("openMC"));
    if (!holder)
        return;
    holder->setPosition(0, 0);
    // The code becomes the end of the icon's name: a code "2" asks for "pdv_item_open_state_2".
    // Without a code the holder stays on the page, empty, and the lack is noted for the debug
    // line.
    const QString code = fieldByKey(record_.value(QStringLiteral("extra_fields")), param("pos_open_ef"));
    if (code.isEmpty()) {
        leftOut_ << QStringLiteral("open state");
        return;
    }
    // The icon pack's name stays inside its path segment (Loaders::iconAddress).
    const NodePtr box = holder->child(QStringLiteral("iconCont"));
    if (Loaders* loaders = app().get<Loaders>())
        loaders->iconpack(QStringLiteral("pdv_item_open_state_") + code, box ? box : holder,
                          preset_.str(QStringLiteral("icons_folder")));
}

// The holder's own size is the frame: the logo is scaled in proportion to fit inside it and
// centred both ways. The path is appended to the domain root, so it has to be relative to it.
void pdv_item::loadLogo(const NodePtr& holder, const QString& path) const
{
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app()) + path, 0.2, holder, holder->width(), holder->height(), {},
                           QStringLiteral("proportionalInside"), QStringLiteral("center"), QStringLiteral("center"));
}

void pdv_item::layOutMainLogo()
{
    const NodePtr holder = child(QStringLiteral("mainLogoContainer"));
    if (!holder)
        return;
    QString picture = text(QStringLiteral("image"));
    if (picture.isEmpty() && preset_.flag(QStringLiteral("item_use_default_image")))
        picture = preset_.str(QStringLiteral("item_default_image"));
    const QString logo = byId("pos_main_logo_ef");
    // The logo needs a picture path as well as its own: a store with neither a picture nor a
    // permitted default one loses its main logo too.
    if (picture.isEmpty() || logo.isEmpty()) {
        removeChild(holder);
        return;
    }
    const double h = holder->height();
    // With imageH_ 200 and a holder 80 high, the logo runs from 160 to 240, and the 40 below the
    // picture's edge are added to nextY_ so that the texts clear it.
    if (pictureShown_) {
        // Across the picture's lower edge, above it.
        holder->setPosition((W_ - holder->width()) / 2, imageH_ - h / 2);
        nextY_ += h / 2;
    } else {
        // Without the picture block there is no edge to sit on: the logo heads the page
        // rather than straddle a line under the texts.
        holder->setPosition((W_ - holder->width()) / 2, nextY_);
        nextY_ += h;
    }
    addChild(holder); // drawn over the picture and its shadow
    loadLogo(holder, logo);
}

void pdv_item::layOutIconStrip()
{
    const bool show = preset_.flag(QStringLiteral("item_show_icons"));
    const NodePtr gallery = child(QStringLiteral("galleryIcon"));
    // With a picture the icons stand on its lower edge, measured by the gallery icon's height;
    // otherwise they start at nextY_. The strip itself never moves nextY_; layOutDate makes room
    // for it.
    iconY_ = pictureShown_ ? imageH_ - (gallery ? gallery->height() : 0) : nextY_;
    featuredShown_ = false;
    if (const NodePtr featured = child(QStringLiteral("featuredIcon"))) {
        if (show && text(QStringLiteral("featured")) == QLatin1String("1")) {
            featured->setX(W_ - featured->width());
            featuredShown_ = true;
            loadIcon(featured, QStringLiteral("item_icon_featured"));
        } else {
            removeChild(featured);
        }
    }
    // Paired by index with kStripIcons (attachments, video, gallery), so a change of order has to
    // be made in both.
    const bool due[] = {
        preset_.flag(QStringLiteral("item_show_attachments")) && !list(QStringLiteral("attachments")).isEmpty(),
        preset_.flag(QStringLiteral("item_show_video")) && hasVideo(),
        preset_.flag(QStringLiteral("item_show_gallery")) && !list(QStringLiteral("gallery")).isEmpty(),
    };
    const NodePtr attachments = child(QStringLiteral("attachmentsIcon"));
    // The slot moves left only after an icon is placed, so a missing one leaves no gap. With W_
    // 400 and icons 40 wide, attachments stand at 360, video at 320 and gallery at 280; without a
    // video the gallery moves up to 320.
    double slot = W_ - (attachments ? attachments->width() : 0);
    for (int k = 0; k < 3; ++k) {
        const NodePtr clip = child(QLatin1String(kStripIcons[k][0]));
        if (!clip)
            continue;
        if (!show || !due[k]) {
            removeChild(clip);
            continue;
        }
        clip->setPosition(slot, iconY_);
        slot -= clip->width();
        loadIcon(clip, QLatin1String(kStripIcons[k][1]));
    }
}

void pdv_item::layOutDate()
{
    // A missing date still costs one p_. With the p_ that layOutBlocks added before this call,
    // that makes the 2 * p_ subtracted below, so without date and picture nextY_ ends exactly
    // galleryIconH_ under the strip's top.
    if (!placeDate())
        nextY_ += p_;
    // The title starts under the icon strip when nothing else holds it down.
    if (preset_.flag(QStringLiteral("item_show_icons")) && !dateShown_ && !pictureShown_)
        nextY_ += galleryIconH_ - 2 * p_;
}

void pdv_item::layOutAnnouncement()
{
    const QString html = byId("pos_announce_ef");
    const auto tf = ItemLayout::field(*this, QStringLiteral("AnnounceTF"));
    if (!tf)
        return;
    if (html.isEmpty()) {
        removeChild(tf);
        return;
    }
    tf->setY(nextY_);
    // The sheet is set before the markup it styles, and the height is read after the text is in,
    // because the field autosizes and its height depends on the content.
    tf->setStyleSheet(styles_.secondarySheet);
    tf->setHtmlText(html); // its links are not followed
    nextY_ += tf->height() + p_;
}

void pdv_item::layOutSubLogo()
{
    const NodePtr holder = child(QStringLiteral("subLogoContainer"));
    const auto note = ItemLayout::field(*this, QStringLiteral("subLogoTF"));
    const QString logo = byId("pos_sub_logo_ef");
    if (logo.isEmpty() || !holder) {
        // A note never stands without its logo.
        if (holder)
            removeChild(holder);
        if (note)
            removeChild(note);
        return;
    }
    // The note follows directly under the logo, with no gap between them; the p_ after the note is
    // added only when there is one.
    holder->setPosition((W_ - holder->width()) / 2, nextY_);
    nextY_ += holder->height();
    loadLogo(holder, logo);
    if (!note)
        return;
    const QString text = byId("pos_sub_logo_note_ef");
    if (text.isEmpty()) {
        removeChild(note);
        return;
    }
    note->setY(nextY_);
    note->setText(text);
    nextY_ += note->height() + p_;
}

// ------------------------------------------------------------------ the boxes

void pdv_item::makeBoxes()
{
    const QJsonValue fields = record_.value(QStringLiteral("extra_fields"));
    if (!fields.isArray())
        leftOut_ << QStringLiteral("every store value (no extra fields)");
    // make receives leftOut_ as well, so it can add the values it finds no box for. The distance
    // comes from the record itself, not from the extra fields.
    const std::vector<PdvInfoBox> specs = PdvInfoBoxes::make(app(), fields, text(QStringLiteral("distance")), &leftOut_);
    // Kept as a member because the boxes are added here but stacked later, in stackBoxes.
    stack_ = std::make_unique<InfoBoxStack>(app(), *this, parentScreen());
    for (const PdvInfoBox& spec : specs) {
        const auto view = stack_->addFixed(); // added at x 0, placed by the second pass
        // The first failure ends the loop, so a missing box view is noted once and not again for
        // each remaining box.
        if (!view) {
            leftOut_ << QStringLiteral("the info boxes (no box view)");
            break;
        }
        view->setName(spec.name + QStringLiteral("_box")); // address_box, distance_box, ...
        view->icon = spec.icon;
        view->introtext = spec.introtext;
        view->detailsText = spec.detailsText;
        view->icon2 = spec.icon2;
        view->introtext2 = spec.introtext2;
        view->externalUrl = spec.externalUrl;
        boxes_.push_back({spec, view});
    }
}

// finish starts at nextY_ and reports the lower edge through the callback. That has to happen
// before it returns, since layOutRelated runs straight after and builds on the new nextY_.
void pdv_item::stackBoxes()
{
    // Fixed boxes alone: stacked at once, each by its authored height.
    if (stack_)
        stack_->finish(nextY_, [this](double bottom) { nextY_ = bottom; });
}

// ------------------------------------------------------------------ the second pass

void pdv_item::keepRendering()
{
    // The listener goes first, so that a "boxCompleted" sent later does not call back into the
    // page.
    if (boxListener_) {
        removeListener(boxListener_);
        boxListener_ = 0;
    }
    // Lets the pass run once per page: a repeat would stack the blocks again below the first ones,
    // as nextY_ is not reset here.
    if (deferredPasses_ > 0)
        return;
    ++deferredPasses_;
    layOutVideoLink();
    stackBoxes();
    layOutRelated();
    // placeHtml sets this when it shows a text, so the closing 2 * p_ is added once for introtext
    // and fulltext together, and not at all when both are absent.
    textShown_ = false;
    layOutIntrotext();
    layOutFulltext();
    if (textShown_)
        nextY_ += 2 * p_;
    layOutGrid("dep");
    layOutGrid("serv");
    layOutExtraFields();
    layOutAttachments();
    layOutGallery();
    layOutClosingDivider();
    if (!leftOut_.isEmpty())
        app().debug(kApplication, QStringLiteral("store page %1: nothing for %2: left out")
                                      .arg(text(QStringLiteral("id")), leftOut_.join(QStringLiteral(", "))));
}

// Shows a text at nextY_ if it is not empty and its preset flag is on; otherwise the field is
// removed, nextY_ stays as it was and the result is null. The leading gap of 2 * p_ therefore
// belongs to shown texts alone.
std::shared_ptr<TextField> pdv_item::placeHtml(const QString& fieldName, const QString& html, const QString& flag,
                                               const StyleSheetPtr& sheet, bool followLinks)
{
    const auto tf = ItemLayout::field(*this, fieldName);
    if (!tf)
        return nullptr;
    if (html.isEmpty() || !preset_.flag(flag)) {
        removeChild(tf);
        return nullptr;
    }
    nextY_ += 2 * p_;
    tf->setY(nextY_);
    tf->setStyleSheet(sheet);
    // As the record carries it: line breaks in the source stay word breaks.
    tf->setHtmlText(html);
    // Comes after setHtmlText, as the links to follow are those of the text just set.
    if (followLinks)
        app().helper().followTextLinks(*tf, parentScreen());
    nextY_ += tf->height();
    textShown_ = true;
    return tf;
}

void pdv_item::layOutIntrotext()
{
    placeHtml(QStringLiteral("IntrotextTF"), text(QStringLiteral("introtext")), QStringLiteral("item_show_introtext"),
              styles_.primarySheet, true);
}

void pdv_item::layOutFulltext()
{
    placeHtml(QStringLiteral("FulltextTF"), text(QStringLiteral("fulltext")), QStringLiteral("item_show_fulltext"),
              styles_.secondarySheet, true);
}

// Serves both grids: "dep" for departments, any other value for services. The name also forms the
// parameter prefix, so key("title") is "pos_dep_title" or "pos_serv_title", while the codes come
// from the field named by pos_departments_ef or pos_services_ef.
void pdv_item::layOutGrid(const char* which)
{
    const bool dep = QLatin1String(which) == QLatin1String("dep");
    const QString holderName = dep ? QStringLiteral("departmentsContainer") : QStringLiteral("servicesContainer");
    const QString prefix = QStringLiteral("pos_") + QLatin1String(which) + QLatin1Char('_');
    const auto key = [&prefix](const char* suffix) { return prefix + QLatin1String(suffix); };
    const Conf* conf = app().get<Conf>();
    const Record params = conf ? conf->Params : Record();
    const NodePtr holder = child(holderName);

    ExtraFieldGrid grid;
    grid.codes = ExtraFieldGrid::codesOf(
        fieldByKey(record_.value(QStringLiteral("extra_fields")), param(dep ? "pos_departments_ef" : "pos_services_ef")));
    // Checked before the header is stacked, so a title never stands over a grid that has no codes.
    if (grid.codes.isEmpty() || !holder) {
        if (holder)
            removeChild(holder);
        leftOut_ << (dep ? QStringLiteral("departments") : QStringLiteral("services"));
        return;
    }
    grid.ref = QLatin1String(which);
    grid.imageFolder = params.str(key("img_folder"));
    grid.defaultIcon = params.str(key("title_icon"));
    grid.names = ExtraFieldGrid::pairNames(params.str(key("pair_names")));
    grid.columns = gridColumns();

    // An empty title leaves out the whole header, its introtext and icon included; the grid then
    // starts directly at nextY_.
    if (const QString title = params.str(key("title")); !title.isEmpty()) {
        BlockHeader header;
        header.icon = grid.defaultIcon;
        const QString placement = params.str(key("icon_placement"));
        header.iconPlacement = placement.isEmpty() ? QStringLiteral("right") : placement;
        header.title = title;
        header.introtext = params.str(key("introtext"));
        stackBlockHeader(header);
    }
    holder->setPosition(0, nextY_);
    // fill returns the height the grid takes. Departments are followed by one p_, services by two.
    nextY_ += grid.fill(app(), parentScreen(), *holder, W_) + (dep ? p_ : 2 * p_);
}

void pdv_item::wireFavorite()
{
    // The mark keeps its authored height, beside the featured icon.
    const NodePtr mark = child(QStringLiteral("favoriteMC"));
    // Read before the base call, which may move the mark; afterwards y is put back while the x the
    // base chose is kept.
    const double y = mark ? mark->y() : 0;
    news_item::wireFavorite();
    if (mark)
        mark->setY(y);
}

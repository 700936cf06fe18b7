/*
 * Lays out one content item as a scrolling page, once, the first time it is shown. Preparation
 * copies the screen's preset and the item's record, styles the template's fields and resets a
 * vertical cursor. Each block step then checks its preset flag and its data, and either places its
 * parts at the cursor and moves it down or removes its template child. Later steps read what
 * earlier ones left: whether the picture, date and featured icon are shown, where the icon strip
 * stands, and whether a closing divider is wanted. The background and the header controls come
 * last because they depend on those results.
 */
#include "views/items/news_item.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "views/items/ItemGallery.h"
#include "views/items/ItemPart.h"
#include "views/items/attachment_row.h"
#include "views/items/extrafield_row.h"
#include "views/items/item_block_header.h"
#include "views/TapFilter.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

const QString kApplication = QStringLiteral("application");

// The icon clips of the strip and the names of their icons, in the strip's order.
const char* const kStripIcons[][2] = {{"galleryIcon", "item_icon_gallery"},
                                      {"videoIcon", "item_icon_video"},
                                      {"attachmentsIcon", "item_icon_attachments"},
                                      {"featuredIcon", "item_icon_featured"}};

// A transparent box of w x h: the area an image is loaded into.
NodePtr imageArea(const QString& name, double w, double h)
{
    auto n = Node::create(name);
    n->graphics().beginFill(QColor(Qt::black), 0);
    n->graphics().drawRect(0, 0, w, h);
    n->graphics().endFill();
    // The area lies over other content of the page, so it must not take taps meant for what is
    // around it.
    n->setMouseEnabled(false);
    return n;
}

// A preset value, or the loader's default when the preset leaves it empty.
QString orDefault(const Record& preset, const QString& key, const QString& fallback)
{
    const QString v = preset.str(key);
    return v.isEmpty() ? fallback : v;
}

} // namespace

news_item::news_item(Initialize& app, QString name) : Node(std::move(name)), app_(app) {}

news_item::~news_item() = default;

void news_item::onFirstShown()
{
    // The layout removes template children and adds new parts, so a second pass would stack
    // everything twice. The flag is set before the call so that a nested first showing cannot
    // start another pass.
    if (!laidOut_) {
        laidOut_ = true;
        layOutPage();
    }
    // The base class is called after the layout, so it finds the parts already added.
    Node::onFirstShown();
}

// The order matters: the divider needs the final cursor and needClosing_, the background takes its
// height from the same cursor, and the favourite mark is placed from iconY_ and featuredShown_,
// which the icon strip sets.
void news_item::layOutPage()
{
    prepare();
    layOutBlocks();
    layOutClosingDivider();
    layOutBackground();
    wireShare();
    wireFavorite();
}

// ------------------------------------------------------------------ preparing

void news_item::prepare()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = parentScreen();
    // Without a screen the page is laid out from an empty preset instead of failing.
    preset_ = screen ? screen->presets : Record();
    record_ = ContentParams;
    p_ = ItemLayout::indent(app_);
    W_ = ItemLayout::rowWidth(app_);
    if (screen)
        screen->screenScrollToTop = preset_.str(QStringLiteral("item_scrollToTop")) == QLatin1String("1");
    // applyColours() reads styles_, which is built here, and placeColumns() needs the p_ and W_
    // set above, so these calls cannot be moved freely.
    applyTextStyles();
    needClosing_ = false;
    applyColours();
    placeColumns();
}

void news_item::applyTextStyles()
{
    // Keys that could not be read are only logged; the layout carries on with the styles that
    // were.
    styles_ = ItemTextStyles::build(preset_);
    if (!styles_.unreadable.isEmpty())
        app_.debug(kApplication, QStringLiteral("item page: preset keys that can't be read keep the page's look: ") +
                                     styles_.unreadable.join(QStringLiteral(", ")));
    // Auto-sizing lets a field grow with its text, which placeText() relies on when it moves the
    // cursor by the field's height.
    const auto plain = [this](const char* name, const ItemTextFormat& format) {
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            format.applyTo(*tf);
            tf->setAutoSize(TextAutoSize::Left);
        }
    };
    plain("DateTF", styles_.date);
    plain("TitleTF", styles_.title);
    plain("SubtitleTF", styles_.subtitle);
    // The introduction and the full text hold HTML, so they take a style sheet where the other
    // fields take a plain format.
    for (const auto& [name, sheet] : {std::pair{"IntrotextTF", styles_.primarySheet},
                                      std::pair{"FulltextTF", styles_.secondarySheet}})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            tf->setStyleSheet(sheet);
            tf->setAutoSize(TextAutoSize::Left);
        }
}

void news_item::applyColours()
{
    uiColor = preset_.colour(QStringLiteral("contents_ui_color"), 0);
    // The colour the field has at this point, after the text styles were applied; an absent field
    // counts as 0, black.
    const auto fieldColour = [this](const char* name) {
        const auto tf = ItemLayout::field(*this, QLatin1String(name));
        return tf ? tf->defaultTextFormat().color : 0u;
    };
    baseColor = styles_.title.color(fieldColour("TitleTF"));
    subColor = styles_.subtitle.color(fieldColour("SubtitleTF"));
    if (tintsIcons())
        for (const char* name : {"favoriteMC", "galleryIcon", "attachmentsIcon", "videoIcon", "featuredIcon"})
            if (const NodePtr clip = child(QLatin1String(name)))
                Ui::setColor(*clip, uiColor, 1);
    if (const NodePtr bkg = child(QStringLiteral("rowBkg"))) {
        // Colour and opacity fall back to the general keys separately, so an item colour can be
        // combined with the general opacity.
        const QString colourKey = preset_.str(QStringLiteral("item_background_color")).isEmpty()
                                      ? QStringLiteral("background_color")
                                      : QStringLiteral("item_background_color");
        const QString alphaKey = preset_.str(QStringLiteral("item_background_opacity")).isEmpty()
                                     ? QStringLiteral("background_opacity")
                                     : QStringLiteral("item_background_opacity");
        // When no colour can be read the background is left as it is, and the opacity is not
        // applied either.
        if (const auto c = ItemKeys::colour(preset_, colourKey))
            Ui::setColor(*bkg, *c, ItemLayout::opacity(preset_, alphaKey));
    }
}

void news_item::placeColumns()
{
    // One text column: the title starts where its subtitle does.
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            // With p_ at 10 and W_ at 400 the column starts at 20 and is 360 wide, which leaves
            // the same margin of 20 at the right.
            tf->setX(2 * p_);
            tf->setWidth(W_ - 4 * p_);
        }
    if (const NodePtr bkg = child(QStringLiteral("rowBkg")))
        bkg->setWidth(W_);
    // Measured now because layOutIconStrip() may remove the clip, while layOutDate() still needs
    // its height afterwards.
    const NodePtr gallery = child(QStringLiteral("galleryIcon"));
    galleryIconH_ = gallery ? gallery->height() : 0;
    // Both cursors start again here, so an override of this step has to reset them too before any
    // block is placed.
    nextY_ = 0;
    iconX_ = 0;
}

// ------------------------------------------------------------------ the blocks

void news_item::layOutBlocks()
{
    // The picture must come first: the icon strip and the date both look at pictureShown_ to
    // decide where they stand.
    layOutPicture();
    layOutVideoLink();
    layOutIconStrip();
    layOutDate();
    layOutTitle();
    layOutSubtitle();
    layOutIntrotext();
    layOutFulltext();
    // This gap separates the texts from the stacked rows below and is added even when no text was
    // shown.
    nextY_ += 2 * p_;
    layOutExtraFields();
    layOutRelated();
    layOutAttachments();
    layOutGallery();
}

void news_item::layOutPicture()
{
    // The picture height and the divider image can differ between tablet and phone; the divider
    // height is one value for both.
    const bool tab = ItemLayout::tablet(app_);
    const double H = Loose::real(preset_.device(QStringLiteral("item_image_height"), tab), 0);
    if (!placePicture(H))
        return;
    if (!preset_.isEmpty(QStringLiteral("item_image_divider"))) {
        // The divider image lies over the bottom of the picture.
        const NodePtr box = child(QStringLiteral("imgContainerBox"));
        const double D = Loose::real(preset_.value(QStringLiteral("item_image_divider_height")), 0);
        // Added to the box after the picture, so it is drawn over it. A picture 240 tall with a
        // divider 30 tall puts the divider at y 210.
        const NodePtr divider = box->addChild(imageArea(QStringLiteral("pictureDivider"), W_, D));
        divider->setY(H - D);
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ItemLayout::domainRoot(app_) + preset_.deviceStr(QStringLiteral("item_image_divider"), tab),
                               0.5, divider, W_, D, QStringLiteral("image_divider") + text(QStringLiteral("id")),
                               QStringLiteral("stretch"), QStringLiteral("bottom"), QStringLiteral("left"));
    } else {
        addEdgeShadow(H, ItemLayout::opacity(preset_, QStringLiteral("headerbar_edge_shadow_alpha")));
    }
    // Only a picture that is shown takes up room; the early return above leaves the cursor alone.
    nextY_ += H;
}

bool news_item::placePicture(double H)
{
    // The item's own image wins; the default one is used only when that is empty and the preset
    // allows it.
    QString path = text(QStringLiteral("image"));
    if (path.isEmpty() && preset_.flag(QStringLiteral("item_use_default_image")))
        path = preset_.str(QStringLiteral("item_default_image"));
    const NodePtr box = child(QStringLiteral("imgContainerBox"));
    // Kept as a member because the icon strip and the date are placed differently when there is no
    // picture.
    pictureShown_ = !path.isEmpty() && preset_.flag(QStringLiteral("item_show_image")) && box;
    // The box is removed along with the picture, so a caller must stop on false before it looks
    // the box up again.
    if (!pictureShown_) {
        if (box)
            removeChild(box);
        return false;
    }
    const NodePtr picture = box->addChild(imageArea(QStringLiteral("picture"), W_, H));
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app_) + path, 0.5, picture, W_, H,
                           QStringLiteral("image") + text(QStringLiteral("id")),
                           orDefault(preset_, QStringLiteral("item_image_scale"), QStringLiteral("proportionalInside")),
                           orDefault(preset_, QStringLiteral("item_image_vAlign"), QStringLiteral("center")),
                           orDefault(preset_, QStringLiteral("item_image_hAlign"), QStringLiteral("center")));
    return true;
}

void news_item::addEdgeShadow(double H, std::optional<double> alpha)
{
    ViewFactory* factory = app_.get<ViewFactory>();
    const double shadowH = Loose::real(preset_.value(QStringLiteral("headerbar_edge_shadow_width")), 0);
    // The preset's shadow width is used as the height of this horizontal shadow. Zero, a negative
    // value or an absent factory means no shadow.
    const NodePtr shadow = factory && shadowH > 0 ? factory->create(QStringLiteral("EdgeShadow_b")) : nullptr;
    if (!shadow)
        return;
    shadow->setName(QStringLiteral("pictureShadow"));
    shadow->setWidth(W_);
    shadow->setHeight(shadowH);
    // Without a value the alpha that came with the created clip stays.
    if (alpha)
        shadow->setAlpha(*alpha);
    // Placed at the picture's height rather than at the cursor, which works because the picture
    // starts at the top of the page and the cursor has not been moved past it yet.
    shadow->setPosition(0, H);
    shadow->setMouseEnabled(false);
    addChild(shadow);
}

void news_item::layOutVideoLink()
{
    if (!preset_.flag(QStringLiteral("item_show_video")) || !hasVideo())
        return;
    stackBlockHeader(videoHeader());
}

news_item::BlockHeader news_item::videoHeader() const
{
    BlockHeader spec = blockHeader(QStringLiteral("video"));
    // The preset's title wins; the app's own text stands in when it is empty.
    if (spec.title.isEmpty())
        spec.title = Conf::userText(app_, QStringLiteral("ITEM_PLAY_VIDEO"));
    const QString caption = text(QStringLiteral("video_caption"));
    const QString credits = text(QStringLiteral("video_credits"));
    // "Harbour" and "City TV" give "Harbour | City TV". With only one of them the separator is
    // dropped, and with neither the line is empty.
    spec.details = caption.isEmpty() ? credits : credits.isEmpty() ? caption : caption + QStringLiteral(" | ") + credits;
    spec.externalUrl = text(QStringLiteral("video"));
    spec.chevron = true;
    spec.bottomRow = true;
    return spec;
}

void news_item::layOutIconStrip()
{
    const bool show = preset_.flag(QStringLiteral("item_show_icons"));
    // With a picture the icons lie over its top edge; without one they start at the cursor, below
    // anything already stacked.
    iconY_ = pictureShown_ ? 0 : nextY_;
    // Same order and count as kStripIcons, since one index k reads both. A new icon needs an entry
    // in each table and a higher loop limit.
    const bool tests[] = {
        preset_.flag(QStringLiteral("item_show_gallery")) && !list(QStringLiteral("gallery")).isEmpty(),
        preset_.flag(QStringLiteral("item_show_video")) && hasVideo(),
        preset_.flag(QStringLiteral("item_show_attachments")) && !list(QStringLiteral("attachments")).isEmpty(),
        text(QStringLiteral("featured")) == QLatin1String("1"),
    };
    featuredShown_ = false;
    for (int k = 0; k < 4; ++k) {
        const NodePtr clip = child(QLatin1String(kStripIcons[k][0]));
        if (!clip)
            continue;
        if (!show || !tests[k]) {
            removeChild(clip);
            continue;
        }
        // The featured icon stands at the right edge and leaves iconX_ alone, so it does not shift
        // the icons that run from the left.
        if (k == 3) {
            clip->setPosition(W_ - clip->width(), iconY_);
            featuredShown_ = true;
        } else {
            // Only shown icons advance iconX_, so a hidden one leaves no gap: with no gallery and
            // a video icon 40 wide, the video stands at 0 and the attachments at 40. The strip
            // itself does not move nextY_.
            clip->setPosition(k == 0 ? 0 : iconX_, iconY_);
            iconX_ += clip->width();
        }
        loadIcon(clip, QLatin1String(kStripIcons[k][1]));
    }
}

void news_item::layOutDate()
{
    // With neither picture nor date the icons need room of their own. For p_ 10 and an icon 44
    // tall the cursor moves 20 here and 24 below, 44 in all, so the title starts exactly under the
    // strip.
    nextY_ += 2 * p_;
    placeDate();
    // The title starts under the icon strip when nothing else holds it down.
    if (preset_.flag(QStringLiteral("item_show_icons")) && !dateShown_ && !pictureShown_)
        nextY_ += galleryIconH_ - 2 * p_;
}

bool news_item::placeDate()
{
    const auto date = ItemLayout::field(*this, QStringLiteral("DateTF"));
    const QString created = text(QStringLiteral("created"));
    // Set before the early returns, so layOutDate() reads a correct value whether the field is
    // absent, removed or shown.
    dateShown_ = date && !created.isEmpty() && preset_.flag(QStringLiteral("item_show_date"));
    if (!date)
        return false;
    if (!dateShown_) {
        removeChild(date);
        return false;
    }
    // Sized around the column's centre, unlike the other texts.
    date->setAutoSize(TextAutoSize::None);
    date->setPosition(2 * p_, nextY_);
    date->setWidth(W_ - 4 * p_);
    // The text goes in at the full column width before centred sizing is switched on, so the field
    // shrinks or grows around the middle of the column. The height is read after that.
    date->setText(created);
    date->setAutoSize(TextAutoSize::Center);
    nextY_ += date->height();
    return true;
}

void news_item::layOutTitle()
{
    placeText(QStringLiteral("TitleTF"), text(QStringLiteral("title")), QStringLiteral("item_show_title"));
}

void news_item::layOutSubtitle()
{
    // The subtitle goes with the title's flag.
    placeText(QStringLiteral("SubtitleTF"), text(QStringLiteral("subtitle")), QStringLiteral("item_show_title"));
}

void news_item::layOutIntrotext()
{
    placeText(QStringLiteral("IntrotextTF"), text(QStringLiteral("introtext")), QStringLiteral("item_show_introtext"),
              styles_.primarySheet);
}

void news_item::layOutFulltext()
{
    placeText(QStringLiteral("FulltextTF"), text(QStringLiteral("fulltext")), QStringLiteral("item_show_fulltext"),
              styles_.secondarySheet);
}

std::shared_ptr<TextField> news_item::placeText(const QString& fieldName, const QString& value, const QString& flag,
                                                const StyleSheetPtr& sheet)
{
    const auto tf = ItemLayout::field(*this, fieldName);
    if (!tf)
        return nullptr;
    // An empty value or a cleared flag removes the field and leaves the cursor where it was, so
    // the next block closes up.
    if (value.isEmpty() || !preset_.flag(flag)) {
        removeChild(tf);
        return nullptr;
    }
    if (sheet)
        nextY_ += 2 * p_; // HTML texts stand apart from what is above them
    // The cursor can move on only after the text is set, because the height depends on it.
    tf->setY(nextY_);
    if (sheet)
        setHtml(*tf, sheet, value);
    else
        tf->setText(value);
    nextY_ += tf->height();
    return tf;
}

void news_item::layOutExtraFields()
{
    const QJsonArray fields = list(QStringLiteral("extra_fields"));
    // One block name selects both the show flag and the header's keys, so a page that overrides
    // extraFieldsBlock() switches them together.
    const QString block = extraFieldsBlock();
    if (!preset_.flag(QStringLiteral("item_show_") + block) || fields.isEmpty())
        return;
    // The header shows whatever its title, even when no field has a value.
    stackBlockHeader(blockHeader(block));
    // Set before the rows are made, so the page gets its closing divider even when the header
    // stands alone.
    needClosing_ = true;
    stackExtraFieldRows(fields);
}

QString news_item::relatedRowClass() const
{
    if (!Related || Related->isEmpty() || !preset_.flag(QStringLiteral("item_show_related")))
        return {};
    // The preset names the view and the suffix is added here: "news" asks for the class
    // "news_ItemListRow".
    const QString className = preset_.str(QStringLiteral("item_show_related_view")) + QStringLiteral("_ItemListRow");
    ViewFactory* factory = app_.get<ViewFactory>();
    // Checked before anything is stacked, so an unknown class leaves no header standing without
    // rows.
    if (!factory || !factory->knows(className)) {
        app_.debug(kApplication, QStringLiteral("item page: no row view \"%1\": the related items are left out").arg(className));
        return {};
    }
    return className;
}

void news_item::layOutRelated()
{
    const QString className = relatedRowClass();
    if (className.isEmpty())
        return;
    BlockHeader header = blockHeader(QStringLiteral("related"));
    // The related block asks for the closing divider only together with a titled header; its rows
    // alone do not.
    if (!header.title.isEmpty()) {
        header.bottomRow = true;
        stackBlockHeader(header);
        needClosing_ = true;
    }
    stackRelatedRows(className);
}

void news_item::stackRelatedRows(const QString& className)
{
    const QString forced = preset_.str(QStringLiteral("item_show_related_view_preset"));
    for (const QJsonValue& v : *Related) {
        if (!v.isObject())
            continue;
        // A separate copy, so blanking the attachments below does not change the list in Related.
        Record item(v.toObject());
        // A related row never shows an attachments icon.
        item.set(QStringLiteral("attachments"), QJsonObject());
        const NodePtr row = makePart(className);
        // A part that is not an element view is dropped here, before it has been added or has
        // moved the cursor.
        ElementView* view = row ? ElementView::of(*row) : nullptr;
        if (!view)
            continue;
        // A weak reference, because the page already owns the row as its child and a strong one
        // back would keep both alive.
        view->parentContainer = weak_from_this();
        view->id = ItemLayout::text(item.value(QStringLiteral("id")));
        view->forced_preset = forced;
        // The row must have its data before it is stacked, since its own layout runs when it is
        // first shown.
        view->datas = item;
        stack(row);
    }
}

void news_item::layOutAttachments()
{
    const QJsonArray attachments = list(QStringLiteral("attachments"));
    if (!preset_.flag(QStringLiteral("item_show_attachments")) || attachments.isEmpty())
        return;
    const BlockHeader header = blockHeader(QStringLiteral("attachments"));
    // The title decides about the header only; the rows are stacked without one too.
    if (!header.title.isEmpty())
        stackBlockHeader(header);
    stackAttachmentRows(attachments);
    needClosing_ = true;
}

void news_item::layOutGallery()
{
    // The block is judged by the filtered list, so a gallery in which no image is usable counts as
    // empty.
    const QJsonArray images = ItemGallery::usableImages(app_, list(QStringLiteral("gallery")));
    const NodePtr container = child(QStringLiteral("galleryContainer"));
    ViewFactory* factory = app_.get<ViewFactory>();
    const bool show = preset_.flag(QStringLiteral("item_show_gallery")) && !images.isEmpty() && container;
    // Logged only when the gallery would otherwise have been shown; the test below then removes
    // the container, as it does for a hidden or empty gallery.
    if (show && !(factory && factory->knows(ItemGallery::ClassName)))
        app_.debug(kApplication, QStringLiteral("item page: no gallery grid view: the gallery is left out"));
    if (!show || !factory || !factory->knows(ItemGallery::ClassName)) {
        if (container)
            removeChild(container);
        return;
    }
    const BlockHeader header = blockHeader(QStringLiteral("gallery"));
    // An override of headsGallery() can suppress the header even when the preset gives a title.
    if (headsGallery() && !header.title.isEmpty())
        stackBlockHeader(header);
    container->setPosition(0, nextY_);
    // The cursor moves by the height reported, so a grid that could not be made returns 0 and
    // takes no room.
    nextY_ += fillGallery(container, images);
    needClosing_ = true;
}

double news_item::fillGallery(const NodePtr& container, const QJsonArray& images)
{
    const NodePtr grid = makePart(ItemGallery::ClassName);
    ItemGallery* gallery = grid ? ItemGallery::of(*grid) : nullptr;
    if (!gallery)
        return 0;
    // The images are handed over before the height is asked for, since the grid can only be
    // measured once it knows them.
    gallery->setUp(parentScreen(), id, text(QStringLiteral("id")), images);
    container->addChild(grid);
    return gallery->gridHeight();
}

void news_item::layOutClosingDivider()
{
    if (!needClosing_)
        return;
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr divider = factory ? factory->create(QStringLiteral("rowDivider")) : nullptr;
    if (!divider)
        return;
    divider->setName(QStringLiteral("closingDivider"));
    divider->setWidth(W_);
    // The x is the middle of the row, 200 for a width of 400, so the clip is expected to have its
    // origin at its centre. The cursor is not moved, so the background ends at this line.
    divider->setPosition(W_ / 2, nextY_);
    Ui::setColor(*divider, uiColor, 1);
    addChild(divider);
}

void news_item::layOutBackground()
{
    // Stretches the background over everything stacked so far; a block added after this step would
    // stand outside it.
    if (const NodePtr bkg = child(QStringLiteral("rowBkg")))
        bkg->setHeight(nextY_);
}

// ------------------------------------------------------------------ header controls

QString news_item::shareMessage() const
{
    return ItemHeaderControls::shareMessage(app_, preset_, text(QStringLiteral("title")));
}

QString news_item::shareAddress() const
{
    // The record's link is relative, so the server's root goes in front.
    return ItemLayout::domainRoot(app_) + text(QStringLiteral("link"));
}

ItemHeaderControls::Favorite news_item::favoriteEntry() const
{
    // The record's own picture, not the default one the page may show.
    return {text(QStringLiteral("title")), text(QStringLiteral("subtitle")), text(QStringLiteral("category_tree")),
            text(QStringLiteral("image"))};
}

void news_item::wireShare()
{
    const ScreenPtr screen = parentScreen();
    if (!screen)
        return;
    // Share and favourite use one controls object, and whichever step runs first creates it. A
    // page that overrides one step can therefore leave the other as it is.
    if (!controls_)
        controls_ = std::make_unique<ItemHeaderControls>(app_, screen);
    if (controls_->hasSubMenu())
        controls_->wireShare(shareMessage(), shareAddress(), alive_);
}

void news_item::wireFavorite()
{
    const ScreenPtr screen = parentScreen();
    if (!screen)
        return;
    if (!controls_)
        controls_ = std::make_unique<ItemHeaderControls>(app_, screen);
    // Read before the flag is tested, so isFavorite() reports the stored state even on a page that
    // offers no favourite mark.
    isFavorite_ = controls_->storedFavorite();
    if (!preset_.flag(QStringLiteral("can_be_favorite")))
        return;
    // The mark may be null, if the template has none or it is another kind of clip; the header
    // control is still wired in that case.
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(child(QStringLiteral("favoriteMC")));
    if (mark) {
        // Right-aligned: with W_ 400, a mark 40 wide and a featured icon 40 wide it stands at 320,
        // or at 360 without the icon.
        double x = W_ - mark->width();
        if (featuredShown_)
            if (const NodePtr featured = child(QStringLiteral("featuredIcon")))
                x -= featured->width();
        // Level with the icon strip, so it stands beside the featured icon.
        mark->setPosition(x, iconY_);
        ItemHeaderControls::loadMarkIcon(app_, *mark, preset_.str(QStringLiteral("icons_folder")), alive_);
    }
    if (!controls_->hasSubMenu())
        return;
    // The entry is passed as a function, so it is built when asked for. Both lambdas capture this
    // and are valid only while the page exists; alive_ goes along as a token owned by the page.
    controls_->wireFavorite(
        isFavorite_, [this] { return favoriteEntry(); }, mark, alive_, [this](bool on) { isFavorite_ = on; });
}

// ------------------------------------------------------------------ helpers

news_item::BlockHeader news_item::blockHeader(const QString& block) const
{
    const QString k = QStringLiteral("item_show_") + block;
    BlockHeader h;
    h.icon = preset_.str(k + QStringLiteral("_icon"));
    h.iconPlacement = preset_.str(k + QStringLiteral("_icon_placement"));
    h.title = preset_.str(k + QStringLiteral("_title"));
    h.introtext = preset_.str(k + QStringLiteral("_introtext"));
    return h;
}

NodePtr news_item::makePart(const QString& className) const
{
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr part = factory ? factory->create(className) : nullptr;
    // Bound before it is returned, so the part knows its screen by the time it is added and laid
    // out.
    if (part)
        ScreenBound::bind(*part, parentScreen());
    return part;
}

void news_item::stack(const NodePtr& part)
{
    if (!part)
        return;
    part->setPosition(0, nextY_);
    addChild(part);
    nextY_ += part->height();
}

std::shared_ptr<item_block_header> news_item::stackBlockHeader(const BlockHeader& spec)
{
    // An unknown class or a part of another type gives null: nothing is stacked and the cursor
    // stays.
    auto header = std::dynamic_pointer_cast<item_block_header>(makePart(QStringLiteral("item_block_header")));
    if (!header)
        return nullptr;
    header->icon = spec.icon;
    header->iconPlacement = spec.iconPlacement;
    header->title = spec.title;
    header->introtext = spec.introtext;
    header->details = spec.details;
    header->externalUrl = spec.externalUrl;
    header->chevron = spec.chevron;
    header->bottomRow = spec.bottomRow;
    // Stacked last, so that the header has all its texts when its own layout runs.
    stack(header);
    return header;
}

void news_item::stackExtraFieldRows(const QJsonArray& extraFields)
{
    QJsonArray shownIds;
    for (const QJsonValue& v : extraFields) {
        const QJsonObject entry = v.toObject();
        // The first field of an id is the one the field lookup (Helper::pickExtraField)
        // finds; a later one of the same id is not shown beside it.
        const QJsonValue id = entry.value(QStringLiteral("id"));
        // Entries without a usable id cannot be compared, so they skip this test and are never
        // treated as duplicates.
        if (!Loose::isEmpty(id) && !id.isNull() && !id.isUndefined()) {
            if (std::any_of(shownIds.begin(), shownIds.end(),
                            [&id](const QJsonValue& shown) { return Loose::equals(shown, id); }))
                continue;
            // Recorded before the value is looked at, so a first entry with an empty value also
            // hides later ones: id 5 empty followed by id 5 "Red" shows no row.
            shownIds.append(id);
        }
        const QString value = ItemLayout::text(entry.value(QStringLiteral("value")));
        if (value.isEmpty())
            continue;
        auto row = std::dynamic_pointer_cast<extrafield_row>(makePart(QStringLiteral("extrafield_row")));
        if (!row)
            continue;
        row->efId = ItemLayout::text(entry.value(QStringLiteral("id")));
        row->efValue = value;
        stack(row);
    }
}

void news_item::stackAttachmentRows(const QJsonArray& attachments)
{
    const QString downloads = Conf::userText(app_, QStringLiteral("ITEM_DOWNLOADS"));
    const QString root = ItemLayout::domainRoot(app_);
    for (const QJsonValue& v : attachments) {
        const QJsonObject a = v.toObject();
        auto row = std::dynamic_pointer_cast<attachment_row>(makePart(QStringLiteral("attachment_row")));
        if (!row)
            continue;
        row->externalUrl = root + ItemLayout::text(a.value(QStringLiteral("link")));
        row->title = ItemLayout::text(a.value(QStringLiteral("title")));
        row->subtitle = ItemLayout::text(a.value(QStringLiteral("titleAttribute")));
        // Without a count there is no counter line (not " downloads" alone).
        const QString hits = ItemLayout::text(a.value(QStringLiteral("hits")));
        row->counter_text = hits.isEmpty() ? QString() : hits + QLatin1Char(' ') + downloads;
        stack(row);
    }
}

void news_item::setHtml(TextField& field, const StyleSheetPtr& sheet, const QString& html)
{
    // The sheet goes on before the HTML it styles, and the links are hooked up last because they
    // exist only once the text is set.
    field.setStyleSheet(sheet);
    field.setHtmlText(Helper::removeDelimiters(html));
    app_.helper().followTextLinks(field, parentScreen());
}

void news_item::loadIcon(const NodePtr& clip, const QString& iconName) const
{
    // A null clip, a clip without an iconCont or an absent loader just means no icon; the caller
    // need not check.
    const NodePtr box = clip ? clip->child(QStringLiteral("iconCont")) : nullptr;
    if (Loaders* loaders = app_.get<Loaders>(); loaders && box)
        loaders->iconpack(iconName, box, preset_.str(QStringLiteral("icons_folder")));
}

QString news_item::text(const QString& key) const
{
    return ItemLayout::text(record_.value(key));
}

QJsonArray news_item::list(const QString& key) const
{
    // toArray() gives an empty array for anything that is not one, so an absent key, null or an
    // object under it hides the block.
    return record_.value(key).toArray();
}

bool news_item::hasVideo() const
{
    // Absent or null: no video. Any text, the empty one too, is a video.
    const QJsonValue v = record_.value(QStringLiteral("video"));
    return !v.isNull() && !v.isUndefined();
}

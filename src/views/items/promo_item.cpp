/*
 * Builds a promotion page: gallery images side by side, with pager buttons, a page counter, help,
 * and favourite and featured marks in a layer above them. promo_item lays itself out once, when
 * first shown; it styles and places the controls while they are still its children, then moves
 * them to the screen's gestureContainer and reaches them through control(). Each gallery entry
 * becomes a PromoPageBox, which loads its image and runs its link action on a double tap. The
 * pager comes to life when the screen reports its scroller: buttons ask the scroller for a page,
 * and its page changes update the counter. Moved controls are measured in stage units, pages in
 * content units, and stageScale converts between them.
 */
#include "views/items/promo_item.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Effects.h"
#include "Startup/Loaders.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "com/scrollController/ScrollController.h"
#include "Startup/Screens.h"
#include "display/Gestures.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "views/items/ItemPart.h"
#include "views/TapFilter.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

const QString kApplication = QStringLiteral("application");

// The fixed controls, in the order they move into the screen's gestureContainer.
const char* const kControls[] = {"favoriteMC", "featuredIcon", "HelpBtn",  "StartBtn",
                                 "PrevBtn",    "NextBtn",      "EndBtn",   "PageCounter"};

// The page buttons and their icons.
const char* const kPager[][3] = {{"StartBtn", "promo_item_pager_icon_start", "start"},
                                 {"PrevBtn", "promo_item_pager_icon_previous", "previous"},
                                 {"NextBtn", "promo_item_pager_icon_next", "next"},
                                 {"EndBtn", "promo_item_pager_icon_end", "end"}};

void tap(Initialize& app)
{
    if (Effects* effects = app.get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
}

// The height left under the fixed headers, in content units: a stage of 1200 with headers of 200
// and a scale of 2 gives 500. Headers taller than the stage give 0, as does a missing or unusable
// scale, and addPages() takes 0 as a reason not to fit pages to the height.
double visibleHeight(const Initialize& app, const ScreenPtr& screen)
{
    const Stg* stg = app.get<Stg>();
    if (!stg || !(stg->stageScale > 0))
        return 0;
    return std::max(0.0, stg->stageH - (screen ? screen->fixedHeadersH : 0)) / stg->stageScale;
}

} // namespace

// ------------------------------------------------------------------ PromoPageBox

PromoPageBox::PromoPageBox(Initialize& app) : Node(QStringLiteral("PromoPageBox")), app_(app) {}

PromoPageBox::~PromoPageBox() = default;

void PromoPageBox::onFirstShown()
{
    // The flag is set before the call, so being shown again, even from within layOut(), does not
    // attach the listeners twice.
    if (!laidOut_) {
        laidOut_ = true;
        layOut();
    }
    Node::onFirstShown();
}

// Reads id, AspectParams and NavigationParams, so the creator must fill them before the box is
// first shown; later changes to them do not reach the image load or the link action built here.
void PromoPageBox::layOut()
{
    TapFilter::useTouchPoints(app_);
    if (const NodePtr area = child(QStringLiteral("CTA_button"))) {
        const Conf* conf = app_.get<Conf>();
        // A missing configuration, an absent value and an unreadable one all come out as 0, which
        // keeps the recogniser's default interval and logs it.
        const double interval = conf ? Loose::real(conf->Params.value(QStringLiteral("double_tap_time")), 0) : 0;
        DoubleTapRecognizer::DoubleOptions options;
        if (interval > 0)
            options.maxIntervalMs = qint64(interval);
        else
            app_.debug(kApplication, QStringLiteral("promotion page: no usable double_tap_time, %1 ms it is")
                                         .arg(options.maxIntervalMs));
        doubleTap_ = DoubleTapRecognizer::attach(area, options);
        // The handler captures this, so it tests a token that expires with the box before calling
        // into it.
        const std::weak_ptr<int> alive = alive_;
        area->addListener(
            GestureEvents::DoubleTap, [this, alive](Event&) {
                if (!alive.expired())
                    onDoubleTap();
            },
            alive_);
    }
    // Built before the early returns below, so a page without an image still has its action for a
    // double tap.
    action_ = LinkAction(NavigationParams, PresetOverride);

    const NodePtr image = child(QStringLiteral("bkgImageContainer"));
    const QString path = AspectParams.str(QStringLiteral("element_background_image"));
    if (!image)
        return;
    if (path.isEmpty()) {
        removeChild(image);
        return;
    }
    const std::weak_ptr<int> alive = alive_;
    // Registered before the load starts, so an image that is ready at once cannot finish unheard.
    // The event name has to match the one passed to loadImage() below.
    image->addListener(
        QStringLiteral("completed"), [this, alive](Event&) {
            if (!alive.expired())
                removePreloader();
        },
        alive_);
    if (Loaders* loaders = app_.get<Loaders>()) {
        // An aspect that reads as empty takes the fallback, so the loader gets a usable scale and
        // alignment in any case.
        const auto pick = [this](const char* key, const char* fallback) {
            const QString v = AspectParams.str(QLatin1String(key));
            return v.isEmpty() ? QString::fromLatin1(fallback) : v;
        };
        loaders->loadImage(ItemLayout::domainRoot(app_) + path, 1, image, 0, 0, QStringLiteral("promoPage") + id,
                           pick("element_background_scale", "proportionalInside"),
                           pick("element_background_vAlign", "center"), pick("element_background_hAlign", "center"),
                           false, QStringLiteral("completed"));
    }
}

void PromoPageBox::removePreloader()
{
    const NodePtr preloader = child(QStringLiteral("preloader"));
    // A repeated "completed" event ends here, because the first one renamed the preloader and this
    // lookup no longer finds it.
    if (!preloader)
        return;
    // The box forgets it at once; the fade ends by taking it off the box.
    preloader->setName(QStringLiteral("preloaderLeaving"));
    // The fade outlasts this call, and the preloader may be gone before it ends; the weak pointer
    // lets the callback do nothing then.
    const std::weak_ptr<Node> weak = preloader;
    TweenVars vars;
    vars.to = {{QStringLiteral("alpha"), 0.0}};
    vars.onComplete = [weak] {
        if (const NodePtr p = weak.lock())
            p->removeFromParent();
    };
    app_.tweens().to(preloader, 1, std::move(vars));
}

void PromoPageBox::onDoubleTap()
{
    tap(app_);
    const ScreenPtr screen = screenContainer();
    // shared_from_this() requires the box to be held by a shared_ptr. A box without a screen
    // passes an empty screen name.
    action_.run(app_, shared_from_this(), screen ? screen->name() : QString());
}

// ------------------------------------------------------------------ promo_item

promo_item::promo_item(Initialize& app) : Node(QStringLiteral("promo_item")), app_(app) {}

// The controls stand on the screen, not on the page: they leave with the screen.
promo_item::~promo_item() = default;

void promo_item::onFirstShown()
{
    // A second layout would no longer find the controls among the children, as the first moves
    // them to the screen; the flag is set first to rule that out.
    if (!laidOut_) {
        laidOut_ = true;
        layOut();
    }
    Node::onFirstShown();
}

// Looks among the page's own children first and then among the controls moved to the screen, so it
// works before and after the move. The moved ones are held weakly: one that has been destroyed is
// passed over, and the result is null when no control has the name.
NodePtr promo_item::control(const QString& name) const
{
    if (const NodePtr own = child(name))
        return own;
    for (const NodeWeak& c : controls_)
        if (const NodePtr n = c.lock(); n && n->name() == name)
            return n;
    return nullptr;
}

QString promo_item::currentText() const
{
    const auto tf = current_.lock();
    return tf ? tf->text() : QString();
}

QString promo_item::totalText() const
{
    const auto tf = total_.lock();
    return tf ? tf->text() : QString();
}

// The order matters. styleControls() and placeControls() look the controls up as children and so
// come before the move, while the wiring after it goes through control().
void promo_item::layOut()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    record_ = ContentParams;
    const Stg* stg = app_.get<Stg>();
    // Falls back to 1 so that the products below stay usable. visibleHeight() returns 0 in that
    // same case, so H is 0 while the widths still count.
    const double s = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    const double W = ItemLayout::rowWidth(app_);
    const double H = visibleHeight(app_, screen);
    const double p = ItemLayout::indent(app_);

    if (screen)
        screen->screenScrollToTop = preset.flag(QStringLiteral("item_scrollToTop"));
    styleControls(preset);
    placeControls(W, H, s, p);
    if (const NodePtr bkg = child(QStringLiteral("rowBkg"))) {
        bkg->setWidth(W);
        bkg->setHeight(H);
    }
    // Added ahead of the controls, so the strip comes before them among the children of the shared
    // layer and they lie over it.
    addDividerStrip(preset, W, H, s);

    // Out of the scrolled content into the layer above it, in this order.
    if (screen && screen->gestureContainer)
        for (const char* name : kControls)
            if (const NodePtr c = child(QLatin1String(name))) {
                // From here the screen's layer owns the control, and the page keeps a weak
                // reference for control() to search.
                screen->gestureContainer->addChild(c);
                controls_.push_back(c);
            }

    featuredShown_ = preset.flag(QStringLiteral("item_show_icons")) &&
                     ItemLayout::text(record_.value(QStringLiteral("featured"))) == QLatin1String("1");
    if (const NodePtr featured = control(QStringLiteral("featuredIcon"))) {
        if (featuredShown_) {
            // The icon now stands in the unscaled layer, so the page width is multiplied by the
            // scale: 320 at scale 2 with an icon 60 wide gives 580.
            featured->setX(W * s - featured->width());
            if (const NodePtr box = featured->child(QStringLiteral("iconCont")))
                if (Loaders* loaders = app_.get<Loaders>())
                    loaders->iconpack(QStringLiteral("item_icon_featured"), box,
                                      preset.str(QStringLiteral("icons_folder")));
        } else {
            // The icon may already hang on the screen's layer, so it is taken off whichever parent
            // it has.
            featured->removeFromParent();
        }
    }

    addPages(W, H);
    wireHelp();
    // The scroller can appear after this layout; the page buttons have no click handlers until
    // this event arrives.
    if (screen)
        screen->addListener(
            Screens::ScrollerCreated, [this](Event&) { onScrollerCreated(); }, alive_);
    // Comes after the featured icon is decided, because the favourite mark is placed to the left
    // of it when it is shown.
    wireHeaderControls(preset, W, s);
}

// Gives the controls, the counter and the background the preset's look and loads the button icons.
// It runs while all of them are still children of the page, which child() and the dotted find()
// paths rely on.
void promo_item::styleControls(const Record& preset)
{
    const ItemTextStyles styles = ItemTextStyles::build(preset);
    if (!styles.unreadable.isEmpty())
        app_.debug(kApplication, QStringLiteral("promotion page: preset keys that can't be read keep the page's look: ") +
                                     styles.unreadable.join(QStringLiteral(", ")));
    const NodePtr counter = child(QStringLiteral("PageCounter"));
    const auto current = counter ? std::dynamic_pointer_cast<TextField>(counter->child(QStringLiteral("CurrentTF")))
                                 : nullptr;
    const auto total = counter ? std::dynamic_pointer_cast<TextField>(counter->child(QStringLiteral("TotalTF")))
                               : nullptr;
    // Kept weakly because the counter goes to the screen with its fields; addPages() and
    // onPageChange() write the numbers through these pointers.
    current_ = current;
    total_ = total;
    if (current) {
        styles.primary.applyTo(*current);
        current->setAutoSize(TextAutoSize::Right); // grows to the left
    }
    if (total) {
        styles.secondary.applyTo(*total);
        // This number grows to the right, so the two spread away from the divider and a longer
        // number does not run into it.
        total->setAutoSize(TextAutoSize::Left);
    }

    if (const NodePtr bkg = child(QStringLiteral("rowBkg"))) {
        // Colour and opacity each fall back from the item's key to the general one on their own,
        // so an item colour can be paired with the general opacity.
        const QString colourKey = preset.str(QStringLiteral("item_background_color")).isEmpty()
                                      ? QStringLiteral("background_color")
                                      : QStringLiteral("item_background_color");
        const QString alphaKey = preset.str(QStringLiteral("item_background_opacity")).isEmpty()
                                     ? QStringLiteral("background_opacity")
                                     : QStringLiteral("item_background_opacity");
        // A colour that can't be read leaves the background as it is, and the opacity is then not
        // applied either.
        if (const auto c = ItemKeys::colour(preset, colourKey))
            Ui::setColor(*bkg, *c, ItemLayout::opacity(preset, alphaKey));
    }
    uiColor = preset.colour(QStringLiteral("contents_ui_color"), 0);
    baseColor = styles.title.color(0);
    subColor = styles.subtitle.color(0);
    const NodePtr divider = counter ? counter->child(QStringLiteral("Divider")) : nullptr;
    if (divider)
        Ui::setColor(*divider, uiColor, 1);

    if (preset.flag(QStringLiteral("item_colorize_icons"))) {
        const auto tint = [this](const char* name, quint32 colour) {
            if (const NodePtr n = child(QLatin1String(name)))
                Ui::setColor(*n, colour, 1);
        };
        tint("favoriteMC", uiColor);
        tint("featuredIcon", uiColor);
        // An explicit font colour in the preset wins, and the colour of the built text style
        // serves when there is none. Help and the single-step buttons follow the title, the
        // buttons to either end follow the subtitle.
        const auto title = ItemKeys::colour(preset, QStringLiteral("item_title_font_color")).value_or(baseColor);
        const auto sub = ItemKeys::colour(preset, QStringLiteral("item_subtitle_font_color")).value_or(subColor);
        for (const char* name : {"HelpBtn", "PrevBtn", "NextBtn"})
            tint(name, title);
        for (const char* name : {"StartBtn", "EndBtn"})
            tint(name, sub);
    }
    // The divider is placed by its middle, so half its height is taken off to find its top: at 30
    // with a height of 40, the numbers go to 10.
    if (divider) {
        // Both numbers stand level with the divider.
        const double top = divider->y() - divider->height() / 2;
        for (const auto& tf : {current, total})
            if (tf)
                tf->setY(top);
    }

    const QString folder = preset.str(QStringLiteral("icons_folder"));
    if (Loaders* loaders = app_.get<Loaders>()) {
        if (const NodePtr help = find(QStringLiteral("HelpBtn.iconCont")))
            loaders->iconpack(QStringLiteral("promo_item_icon_help"), help, folder);
        for (const auto& b : kPager)
            if (const NodePtr box = find(QLatin1String(b[0]) + QStringLiteral(".iconCont")))
                loaders->iconpack(QLatin1String(b[1]), box, folder);
    }
}

// Sets the controls in stage units for the layer they are about to join. With W 320, H 500, s 2, p
// 10 and buttons of 80 by 80, the row lies at 920 and the buttons at 0, 100, 460 and 560, with the
// counter at 320, 960.
void promo_item::placeControls(double W, double H, double s, double p)
{
    // Scaling comes first, because the positions below are worked out from the widths and heights
    // the controls have afterwards.
    if (const Ui* ui = app_.get<Ui>())
        for (const char* name : kControls)
            if (const NodePtr c = child(QLatin1String(name)))
                ui->scaleObj(*c);
    const auto at = [this](const char* name, double x, double y) {
        if (const NodePtr c = child(QLatin1String(name)))
            c->setPosition(x, y);
    };
    const NodePtr start = child(QStringLiteral("StartBtn"));
    const NodePtr prev = child(QStringLiteral("PrevBtn"));
    const NodePtr next = child(QStringLiteral("NextBtn"));
    const NodePtr end = child(QStringLiteral("EndBtn"));
    // The height of StartBtn stands for the whole row: all four buttons and the middle of the
    // counter are placed by it. A missing button counts as 0.
    const double startH = start ? start->height() : 0;
    const double row = H * s - startH;
    const double endW = end ? end->width() : 0;
    at("HelpBtn", 0, 0);
    at("StartBtn", 0, row);
    // Uses the button's own width to clear StartBtn, which holds as long as the two are equally
    // wide.
    at("PrevBtn", (prev ? prev->width() : 0) + p * s, row);
    at("NextBtn", W * s - (next ? next->width() : 0) - endW - p * s, row);
    at("EndBtn", W * s - endW, row);
    at("PageCounter", W * s / 2, row + startH / 2);
}

void promo_item::addDividerStrip(const Record& preset, double W, double H, double s)
{
    const QString image = preset.str(QStringLiteral("item_image_divider"));
    const ScreenPtr screen = screenContainer();
    if (image.isEmpty() || !screen || !screen->gestureContainer)
        return;
    // The preset gives the height in content units; 60 at scale 2 becomes 120, and with H at 500
    // the strip starts at 880 and ends at 1000.
    const double h = Loose::real(preset.value(QStringLiteral("item_image_divider_height")), 0) * s;
    // Written as a negation so that a NaN is turned away along with zero and negative heights.
    if (!(h > 0))
        return;
    auto strip = Node::create(QStringLiteral("dividerStrip"));
    // A fully transparent rectangle gives the strip its extent before the image is there, without
    // showing anything.
    strip->graphics().beginFill(QColor(Qt::black), 0);
    strip->graphics().drawRect(0, 0, W * s, h);
    strip->graphics().endFill();
    // The strip covers the full width above the pages, so it must not catch presses meant for what
    // lies under it.
    strip->setMouseEnabled(false);
    strip->setPosition(0, H * s - h);
    screen->gestureContainer->addChild(strip);
    controls_.push_back(strip);
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app_) + image, 0.5, strip, W * s, h,
                           QStringLiteral("image_divider") + ItemLayout::text(record_.value(QStringLiteral("id"))),
                           QStringLiteral("cover"), QStringLiteral("bottom"), QStringLiteral("center"));
}

// Makes one box for each gallery entry and lines them up from left to right. It returns early,
// leaving pages_ and the counter untouched, when the preset hides the gallery, the gallery is
// empty, or the container or the factory is missing.
void promo_item::addPages(double W, double H)
{
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    const QJsonValue given = record_.value(QStringLiteral("gallery"));
    // An absent or null gallery is ordinary and passes silently. A value of another type is logged
    // and then reads as an empty array, which ends in the early return below.
    if (!given.isArray() && !given.isUndefined() && !given.isNull())
        app_.debug(kApplication, QStringLiteral("promotion page: the gallery is not a list, no pages"));
    const QJsonArray gallery = given.toArray();
    const NodePtr container = child(QStringLiteral("galleryContainer"));
    ViewFactory* factory = app_.get<ViewFactory>();
    if (!preset.flag(QStringLiteral("item_show_gallery")) || gallery.isEmpty() || !container || !factory)
        return;
    // Counts the gallery entries, not the boxes made, so the total and the last page agree with
    // the positions, which come from the entry's index.
    pages_ = int(gallery.size());
    if (const auto tf = total_.lock())
        tf->setText(QString::number(pages_));
    if (const auto tf = current_.lock())
        tf->setText(QStringLiteral("1"));
    const Conf* conf = app_.get<Conf>();
    const QString zoomPreset = conf ? conf->Params.str(QStringLiteral("zoom_preset")) : QString();
    const QString recordId = ItemLayout::text(record_.value(QStringLiteral("id")));
    const Ui* ui = app_.get<Ui>();
    for (int i = 0; i < pages_; ++i) {
        auto box = std::dynamic_pointer_cast<PromoPageBox>(factory->create(QStringLiteral("PromoPageBox")));
        // A box that can't be made leaves its place empty; the pages after it do not move up.
        if (!box)
            continue;
        const QString path = ItemLayout::text(gallery.at(i));
        // An entry without a usable path is logged but still gets its box and its place in the
        // line.
        if (path.isEmpty() || !gallery.at(i).isString())
            app_.debug(kApplication, QStringLiteral("promotion page: page %1 has no image path").arg(i + 1));
        // Everything the box needs is set before addChild() below, since the box reads its fields
        // once, when first shown.
        box->setScreenContainer(screen);
        box->id = recordId;
        box->AspectParams.set(QStringLiteral("element_background_image"), path);
        box->AspectParams.set(QStringLiteral("element_background_scale"), QStringLiteral("proportionalInside"));
        box->AspectParams.set(QStringLiteral("element_background_vAlign"), QStringLiteral("center"));
        box->AspectParams.set(QStringLiteral("element_background_hAlign"), QStringLiteral("center"));
        // The item id is in the name: a cached zoom screen of another promotion's page
        // is never taken for this one.
        box->NavigationParams.set(QStringLiteral("target_headerbar_title"),
                                  QStringLiteral("zoom_%1_%2").arg(id.isEmpty() ? recordId : id).arg(i));
        box->NavigationParams.set(QStringLiteral("targetView"), QStringLiteral("zoom"));
        box->NavigationParams.set(QStringLiteral("targetViewId"), path);
        box->NavigationParams.set(QStringLiteral("preset"), zoomPreset);
        if (ui)
            ui->resizeObj(*box, std::nullopt, std::nullopt, W);
        else
            box->setWidth(W);
        // A page taller than the visible area is fitted to its height, so no part of
        // it lies under the controls or out of sight.
        if (H > 0 && box->height() > H) {
            // Both axes shrink by the same factor, on top of the scale the resize gave, so the
            // proportions hold: a page of 320 by 640 in a height of 500 gets 0.78125 and becomes
            // 250 wide.
            const double k = H / box->height();
            box->setScaleX(box->scaleX() * k);
            box->setScaleY(box->scaleY() * k);
        }
        // Places the middle of the box, so a narrower page stays centred in its slot. With W at
        // 320 the middles are at 160, 480 and 800.
        box->setPosition(i * W + W / 2, H / 2);
        container->addChild(box);
    }
    // The background was one page wide until now; three pages of 320 stretch it to 960, so it runs
    // under all of them.
    if (const NodePtr bkg = child(QStringLiteral("rowBkg")))
        bkg->setWidth(W * pages_);
}

void promo_item::wireHelp()
{
    const NodePtr help = control(QStringLiteral("HelpBtn"));
    if (!help)
        return;
    // The handler needs nothing of the page, so it captures the app instead of this; the
    // configuration and the messages are looked up at each click.
    Initialize* app = &app_;
    help->addListener(
        PointerEvents::Click,
        [app](Event&) {
            tap(*app);
            const Conf* conf = app->get<Conf>();
            if (Messages* messages = app->get<Messages>())
                messages->showAlert(QStringLiteral("close"), QString(),
                                    conf ? conf->Params.str(QStringLiteral("promo_pager_instructions")) : QString(),
                                    true, true);
        },
        alive_);
}

// Connects the pager to the screen's scroller, once. A second pass would add a second click
// handler to each button, and one press would then ask for a page twice.
void promo_item::onScrollerCreated()
{
    const ScreenPtr screen = screenContainer();
    if (attached_ || !screen || !screen->scroller)
        return;
    // Set before the direction is tested, so a scroller that is turned down is logged once and not
    // tried again.
    attached_ = true;
    // The buttons page sideways only; another scroller is left to itself.
    if (!screen->scroller->horizontalScrollingEnabled || screen->scroller->verticalScrollingEnabled) {
        app_.debug(kApplication, QStringLiteral("promotion page: the screen's scroller is not a horizontal one "
                                                "(page_scroller \"horizontal\"), the page buttons do nothing"));
        return;
    }
    // Stored after the direction test alone; while it is empty, page() and onPageChange() do
    // nothing.
    scroller_ = screen->scroller;
    screen->scroller->addListener(
        ScrollController::PAGE_CHANGE, [this](Event&) { onPageChange(); }, alive_);
    for (const auto& b : kPager)
        if (const NodePtr button = control(QLatin1String(b[0])))
            if (const NodePtr area = button->child(QStringLiteral("Btn"))) {
                // Copied into the handler by value, as the loop variable is gone by the time of a
                // click.
                const QString which = QLatin1String(b[2]);
                area->addListener(
                    PointerEvents::Click, [this, which](Event&) { page(which); }, alive_);
            }
}

void promo_item::onPageChange()
{
    const auto scroller = scroller_.lock();
    // The scroller counts pages from 0 and the reader from 1, so page 0 shows as "1".
    if (const auto tf = current_.lock(); tf && scroller)
        tf->setText(QString::number(scroller->currentPage().x() + 1));
}

// Turns a button's word into a page number and keeps it in range. With five pages the last is 4:
// "next" on 4 and "previous" on 0 return at once, "end" goes to 4 from anywhere. A word other than
// the first three counts as "next".
void promo_item::page(const QString& which)
{
    const auto scroller = scroller_.lock();
    if (!scroller)
        return;
    const int current = scroller->currentPage().x();
    const int last = std::max(0, pages_ - 1);
    int target = 0;
    if (which == QLatin1String("start"))
        target = 0;
    else if (which == QLatin1String("end"))
        target = last;
    else if (which == QLatin1String("previous")) {
        if (current <= 0)
            return;
        target = current - 1;
    } else {
        if (current >= last)
            return;
        target = current + 1;
    }
    // Comes after the range checks, so a press that leads nowhere gives no vibration.
    tap(app_);
    scroller->scrollToPage(target, true);
}

// Connects sharing and the favourite mark to the screen's header. Without a screen nothing is
// wired and the mark keeps its place.
void promo_item::wireHeaderControls(const Record& preset, double W, double s)
{
    const ScreenPtr screen = screenContainer();
    if (!screen)
        return;
    header_ = std::make_unique<ItemHeaderControls>(app_, screen);
    const QString title = ItemLayout::text(record_.value(QStringLiteral("title")));
    if (header_->hasSubMenu())
        header_->wireShare(ItemHeaderControls::shareMessage(app_, preset, title),
                           ItemLayout::domainRoot(app_) + ItemLayout::text(record_.value(QStringLiteral("link"))),
                           alive_);
    // Read before the preset is asked, so the stored state is known even where the mark may not be
    // used.
    isFavorite_ = header_->storedFavorite();
    if (!preset.flag(QStringLiteral("can_be_favorite")))
        return;
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(control(QStringLiteral("favoriteMC")));
    if (mark) {
        // The mark stands at the right edge, or to the left of the featured icon when that is
        // shown: a width of 640 with two icons of 60 gives 520.
        double x = W * s - mark->width();
        if (featuredShown_)
            if (const NodePtr featured = control(QStringLiteral("featuredIcon")))
                x -= featured->width();
        mark->setX(x);
        ItemHeaderControls::loadMarkIcon(app_, *mark, preset.str(QStringLiteral("icons_folder")), alive_);
    }
    // The mark has its place and icon by now; with no sub-menu the favourite wiring below is left
    // out.
    if (!header_->hasSubMenu())
        return;
    // A copy goes into the handler, so the favourite's texts come from the record as it was at
    // layout and don't depend on the page's own member.
    const Record record = record_;
    // The last callback keeps isFavorite_ in step with what the header reports. The mark may be
    // null here when the page has no favoriteMC of the expected type.
    header_->wireFavorite(
        isFavorite_,
        [record] {
            const auto t = [&record](const char* key) { return ItemLayout::text(record.value(QLatin1String(key))); };
            return ItemHeaderControls::Favorite{t("title"), t("subtitle"), t("category_tree"), t("image")};
        },
        mark, alive_, [this](bool on) { isFavorite_ = on; });
}

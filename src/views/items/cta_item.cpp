/*
 * Builds the call-to-action page on top of the news page's class, either as one picture filling
 * the visible area or as a column of picture, texts and button. layOutPage reads the settings and
 * the target first, because the button, the spacing and the taps depend on whether there is a
 * target. The layout steps then run from top to bottom and share nextY_, the height used so far.
 * Button and linked picture both end in tapped, which opens the target once and leaves the page.
 * Views, closes and taps are tracked when the target has an event label.
 */
#include "views/items/cta_item.h"

#include "Initialize.h"
#include "Startup/AppNotifications.h"
#include "Startup/AppStage.h"
#include "Startup/Dev.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"
#include "platform/UrlOpener.h"
#include "views/TapFilter.h"
#include "views/elements/Buttons.h"
#include "views/items/ItemPart.h"

#include <QColor>
#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");
const QString kCategory = QStringLiteral("CTA Screen Button");
// Handed to loadImage as the event to send and listened for on the picture area; the two uses have
// to stay the same.
const QString kImageLoaded = QStringLiteral("imgLoaded");

} // namespace

cta_item::cta_item(Initialize& app) : news_item(app, QStringLiteral("cta_item")) {}

cta_item::~cta_item() = default;

void cta_item::layOutPage()
{
    TapFilter::useTouchPoints(app());
    const ScreenPtr screen = parentScreen();
    preset_ = screen ? screen->presets : Record();
    record_ = ContentParams;
    aspect_ = AspectParams;
    nav_ = NavigationParams;
    p_ = ItemLayout::indent(app());
    W_ = ItemLayout::rowWidth(app());
    // A value other than "1", an empty one included, makes the page full-screen.
    fullScreen_ = text(QStringLiteral("content_image_size")) != QLatin1String("1");

    applyTextStyles();
    tintBackground();
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name))) {
            // Two indents are left on each side: with a width of 480 and an indent of 10, the
            // fields run from 20 to 460.
            tf->setX(2 * p_);
            tf->setWidth(W_ - 4 * p_);
        }
    if (const NodePtr bkg = child(QStringLiteral("rowBkg")))
        bkg->setWidth(W_);

    const NodePtr back = screen && screen->headerBar ? screen->headerBar->child(QStringLiteral("backBtn")) : nullptr;
    if (back && screen->actionVar == QLatin1String("isPush")) {
        // Left by its back button, a push page leaves its push to be shown again.
        const std::weak_ptr<int> alive = alive_;
        back->addListener(
            PointerEvents::Click,
            [this, alive](Event&) {
                if (alive.expired())
                    return;
                if (AppNotifications* notifications = app().get<AppNotifications>())
                    notifications->notificationPending = true;
            },
            alive_);
    }
    // Must precede makeButton and layOutImage, which check hasTarget_, and the tracking below,
    // which needs the event label.
    readTarget();
    // Depends on the label alone, so a page without a usable target still reports its view and its
    // close.
    if (!eventLabel_.isEmpty()) {
        track(QStringLiteral("View"));
        if (back) {
            const std::weak_ptr<int> alive = alive_;
            back->addListener(
                PointerEvents::Click,
                [this, alive](Event&) {
                    if (!alive.expired())
                        track(QStringLiteral("Close"));
                },
                alive_);
        }
    }
    makeButton();
    layOutImage();
    layOutTexts();
    placeButton();
    // makeButton may have left no button, for instance when the setting is off or the factory
    // can't supply one.
    if (button_ && hasTarget_) {
        const std::weak_ptr<int> alive = alive_;
        button_->onTap([this, alive] {
            if (!alive.expired())
                tapped();
        });
    }
}

void cta_item::readTarget()
{
    // The engine hands an empty record for an absent one: without a target view there
    // is no target either.
    const QString view = nav_.str(QStringLiteral("targetView"));
    eventLabel_ = nav_.str(QStringLiteral("Event_label"));
    action_ = LinkAction(nav_, PresetOverride);
    hasTarget_ = !view.isEmpty() && !action_.inert();
    // Cleared first because tapped takes a non-empty address as the sign of an outside target.
    externalUrl_.clear();
    if (hasTarget_ && action_.external()) {
        // An outside target needs an address the opener takes; no screen has a body
        // for "external", so without one there is no target at all.
        const QString url = action_.externalUrl.trimmed();
        // Strict parsing makes a malformed address invalid instead of letting QUrl repair it. If
        // the address is refused, hasTarget_ turns false, so neither the button nor the picture
        // leads anywhere.
        if (!url.isEmpty() && UrlOpener::allowed(QUrl(url, QUrl::StrictMode))) {
            externalUrl_ = action_.externalUrl;
        } else {
            hasTarget_ = false;
            app().debug(kApplication, QStringLiteral("call to action: an outside target without an address "
                                                     "that can be opened (\"%1\") has no button")
                                          .arg(url));
        }
    }
}

void cta_item::tintBackground()
{
    const NodePtr bkg = child(QStringLiteral("rowBkg"));
    // Both keys must hold something; with a colour but no opacity, or the reverse, the template's
    // background stays.
    if (!bkg || aspect_.isEmpty(QStringLiteral("element_background_color")) ||
        aspect_.isEmpty(QStringLiteral("element_background_opacity")))
        return;
    if (const auto c = ItemKeys::colour(aspect_, QStringLiteral("element_background_color")))
        Ui::setColor(*bkg, *c, ItemLayout::opacity(aspect_, QStringLiteral("element_background_opacity")));
}

void cta_item::makeButton()
{
    // The setting rules the button alone: with a target and another value than "1", a linked
    // picture can still be tapped.
    if (!hasTarget_ || text(QStringLiteral("show_readmore_button")) != QLatin1String("1"))
        return;
    ViewFactory* factory = app().get<ViewFactory>();
    button_ = factory ? factory->createAs<CTAButtonRounded>(QStringLiteral("CTAButtonRounded")) : nullptr;
    if (!button_)
        return;
    button_->setName(QStringLiteral("CTA_button"));
    button_->parentScreen = parentScreen();
    button_->setX(W_ / 2);
    // Absent: the button's own fallbacks; empty: the preset's colour, opaque.
    const auto colour = [this](const char* own, const char* presetKey) {
        if (!aspect_.contains(QLatin1String(own)))
            return QString();
        const QString given = ItemLayout::text(aspect_.value(QLatin1String(own)));
        return given.isEmpty() ? preset_.str(QLatin1String(presetKey)) : given;
    };
    button_->ctaLabelColor = colour("element_button_label_color", "element_title_font_color");
    button_->ctaBkgColor = colour("element_button_bkg_color", "element_background_color");
    button_->LabelTFText = ItemLayout::text(aspect_.value(QStringLiteral("element_readmore_text")));
    addChild(button_);
}

// "INH" means that the preset decides: with "top" in the preset it yields "top". Other values pass
// through, and an empty result is replaced by the caller's default, "center" for an alignment.
QString cta_item::imageKey(const QString& own, const QString& presetKey) const
{
    const QString v = text(own);
    const QString value = v == QLatin1String("INH") ? preset_.str(presetKey) : v;
    return value;
}

void cta_item::layOutImage()
{
    const Stg* stg = app().get<Stg>();
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    const ScreenPtr screen = parentScreen();
    if (fullScreen_) {
        // Stage and header heights are divided by the scale to get base units: 1600 less 160 at
        // scale 2 gives 720.
        imageH_ = ((stg ? stg->stageH : 0) - (screen ? screen->fixedHeadersH : 0)) / scale;
    } else {
        QString h = text(QStringLiteral("content_image_height"));
        // The item's own height comes first, then the preset's for a tablet or a phone; text that
        // is no number counts as 0.
        if (h.isEmpty())
            h = preset_.deviceStr(QStringLiteral("item_image_height"), ItemLayout::tablet(app()));
        imageH_ = Loose::real(QJsonValue(h), 0);
    }
    QString image = text(QStringLiteral("content_image"));
    // The default picture is used when the item names none and the preset allows it.
    if (image.isEmpty() && preset_.flag(QStringLiteral("item_use_default_image")))
        image = preset_.str(QStringLiteral("item_default_image"));

    nextY_ = 0;
    const NodePtr box = child(QStringLiteral("imgContainerBox"));
    // Three things are needed: an address, the preset's flag and the template's container. If one
    // is missing, the container is removed and no picture height is added.
    pictureShown_ = !image.isEmpty() && preset_.flag(QStringLiteral("item_show_image")) && box;
    if (!pictureShown_) {
        if (box)
            removeChild(box);
        if (hasTarget_) {
            // Room for the overlay header's close control and the display cut-out.
            const Dev* dev = app().get<Dev>();
            nextY_ += 72 + (dev ? dev->deviceTopCorrection : 0) / scale;
        }
        return;
    }
    auto area = Node::create(QStringLiteral("itemImageCont"));
    // An invisible rectangle gives the area its full size before the picture has arrived.
    area->graphics().beginFill(QColor(Qt::black), 0);
    area->graphics().drawRect(0, 0, W_, imageH_);
    area->graphics().endFill();
    box->addChild(area);
    const std::weak_ptr<int> alive = alive_;
    // Registered before loadImage is called, so that an event sent during that call is not missed.
    area->once(
        kImageLoaded,
        [this, alive](Event&) {
            if (!alive.expired())
                onImageLoaded();
        },
        alive_);
    const auto orDefault = [](const QString& v, const char* fallback) {
        return v.isEmpty() ? QString::fromLatin1(fallback) : v;
    };
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app()) + image, 0.5, area, W_, imageH_,
                           QStringLiteral("image") + text(QStringLiteral("id")),
                           orDefault(imageKey(QStringLiteral("content_image_scale"), QStringLiteral("item_image_scale")),
                                     "proportionalInside"),
                           orDefault(imageKey(QStringLiteral("content_image_vAlign"), QStringLiteral("item_image_vAlign")),
                                     "center"),
                           orDefault(imageKey(QStringLiteral("content_image_hAlign"), QStringLiteral("item_image_hAlign")),
                                     "center"),
                           false, kImageLoaded);
    // A full-screen picture has nothing under it to cast a shadow on. In a column the shadow
    // starts at the picture's lower edge and its height is not added to nextY_, so it lies over
    // the space that follows. It ignores the pointer and can't take taps meant for what is
    // beneath.
    if (!fullScreen_ && text(QStringLiteral("content_image_use_dropshadow")) == QLatin1String("1"))
        if (ViewFactory* factory = app().get<ViewFactory>())
            if (const NodePtr shadow = factory->create(QStringLiteral("EdgeShadow_b"))) {
                shadow->setName(QStringLiteral("edgeShadowBottom"));
                shadow->setWidth(W_);
                shadow->setHeight(Loose::real(preset_.value(QStringLiteral("headerbar_edge_shadow_width")), 0));
                shadow->setAlpha(ItemLayout::opacity(preset_, QStringLiteral("headerbar_edge_shadow_alpha")));
                shadow->setPosition(0, imageH_);
                shadow->setMouseEnabled(false);
                addChild(shadow);
            }
    nextY_ += imageH_;
}

void cta_item::layOutTexts()
{
    if (fullScreen_) {
        // The picture takes the whole page, so the template's text fields are removed rather than
        // left empty.
        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "IntrotextTF", "FulltextTF"})
            ItemLayout::removeChild(*this, QLatin1String(name));
        return;
    }
    nextY_ += 2 * p_;
    const ScreenPtr screen = parentScreen();
    const QString date = screen ? ItemLayout::text(screen->itemContents.value(QStringLiteral("scheduled_date"))) : QString();
    for (const char* name : {"TitleTF", "IntrotextTF"})
        if (const auto tf = ItemLayout::field(*this, QLatin1String(name)))
            tf->setAutoSize(TextAutoSize::Center);
    // The one-line date is sized around the column's centre once it has its text.
    if (const auto tf = ItemLayout::field(*this, QStringLiteral("DateTF"))) {
        // Back to a fixed box at the column's position and width, so that the later centring
        // starts from the full column.
        tf->setAutoSize(TextAutoSize::None);
        tf->setX(2 * p_);
        tf->setWidth(W_ - 4 * p_);
    }
    if (const auto tf = placeText(QStringLiteral("DateTF"), date, QStringLiteral("item_show_date"))) {
        tf->setAutoSize(TextAutoSize::Center);
        // Changing the auto-size can change the field's height, so the next position is taken from
        // the field again.
        nextY_ = tf->y() + tf->height();
    }
    placeText(QStringLiteral("TitleTF"), text(QStringLiteral("title")), QStringLiteral("item_show_title"));
    // The subtitle goes with the title's flag.
    placeText(QStringLiteral("SubtitleTF"), text(QStringLiteral("subtitle")), QStringLiteral("item_show_title"));
    placeText(QStringLiteral("IntrotextTF"), text(QStringLiteral("introtext")), QStringLiteral("item_show_introtext"),
              styles_.primarySheet);
    placeText(QStringLiteral("FulltextTF"), text(QStringLiteral("fulltext")), QStringLiteral("item_show_fulltext"),
              styles_.secondarySheet);
    nextY_ += 2 * p_;
}

void cta_item::placeButton()
{
    // Covers the column so far, with the two indents that layOutTexts adds at its end; this stays
    // the page's height if there is no button.
    double pageH = nextY_;
    if (button_) {
        if (fullScreen_) {
            // Pinned to the bottom of the visible area, above the picture.
            button_->setY(imageH_ - button_->height() - 2 * p_);
            // Moved to the end of the child list because the button must be drawn over the
            // picture.
            setChildIndex(button_, numChildren() - 1);
        } else {
            // With nextY_ at 500, a button of 44 and an indent of 10, the button ends at 544 and
            // the background at 564.
            button_->setY(nextY_);
            nextY_ += button_->height();
            // The background runs on under the button, which would otherwise sit on its edge.
            pageH = nextY_ + 2 * p_;
        }
    }
    // A full-screen page is exactly the visible area: it never scrolls.
    if (fullScreen_)
        pageH = imageH_;
    if (const NodePtr bkg = child(QStringLiteral("rowBkg")))
        bkg->setHeight(pageH);
}

// Runs when the picture has loaded, so until then the area takes no taps. It arms them when
// element_image_linked holds something and there is a target.
void cta_item::onImageLoaded()
{
    if (aspect_.isEmpty(QStringLiteral("element_image_linked")) || !hasTarget_)
        return;
    const NodePtr box = child(QStringLiteral("imgContainerBox"));
    const NodePtr area = box ? box->child(QStringLiteral("itemImageCont")) : nullptr;
    if (!area)
        return;
    const std::weak_ptr<int> alive = alive_;
    // The returned filter is kept in a member, as the tap handling has to last beyond this
    // function.
    imageTap_ = TapFilter::arm(app(), area, [this, alive] {
        if (!alive.expired())
            tapped();
    });
}

void cta_item::tapped()
{
    // Button and picture share this flag, so a double tap or a tap on each opens the target and
    // leaves the page once.
    if (left_)
        return;
    left_ = true;
    // Holds the page's screen before another one is opened, so that screenExit below closes this
    // one and not the newcomer.
    const ScreenPtr screen = parentScreen();
    if (!externalUrl_.isEmpty()) {
        // Outside targets are tracked with their address as the action, screens of the app with
        // "Click".
        track(externalUrl_);
        if (UrlOpener* urls = app().platform().urls.get())
            urls->open(externalUrl_);
    } else {
        track(QStringLiteral("Click"));
        if (Screens* screens = app().get<Screens>())
            screens->getScreen(action_.ctaArguments, appStage(app()), false, false, shared_from_this(), QString(),
                               action_.canGoBack, action_.screenParams);
    }
    // The page leaves while its target opens.
    if (Screens* screens = app().get<Screens>(); screens && screen)
        screens->screenExit(screen);
}

void cta_item::track(const QString& action) const
{
    // The label is what tells the events of one page from another's; without it nothing is sent.
    if (eventLabel_.isEmpty())
        return;
    if (Stats* stats = app().get<Stats>())
        stats->trackEvent(kCategory, action, eventLabel_);
}

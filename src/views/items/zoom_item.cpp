/*
 * Shows one image over the whole stage, to be panned, pinched and closed by a double tap. The
 * first showing builds a masked box and requests the image; only when that has loaded is the
 * transform recognizer attached. Gesture updates move the box directly, and the end of a gesture
 * tweens it back within its limits. Closing goes through the header's back button, whose click
 * also sends the image to its starting place. The listeners check a weak token before they touch
 * the page, so an event that arrives after its destruction does nothing.
 */
#include "views/items/zoom_item.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Messages.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "display/Gestures.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/items/ItemPart.h"
#include "views/items/ItemTextStyles.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

const QString kImageLoaded = QStringLiteral("imageLoaded");
// Used when there is no configuration or no such key, and also when the configured interval is
// zero or negative.
constexpr qint64 kDefaultDoubleTapMs = 300;

// A fully transparent rectangle: it gives the node a size and a touch area without showing
// anything. The layout uses one as the image box and one as its mask.
NodePtr stageRect(const QString& name, double w, double h)
{
    auto n = Node::create(name);
    n->graphics().beginFill(QColor(Qt::black), 0);
    n->graphics().drawRect(0, 0, w, h);
    n->graphics().endFill();
    return n;
}

} // namespace

zoom_item::zoom_item(Initialize& app) : Node(QStringLiteral("zoom_item")), app_(app) {}

zoom_item::~zoom_item() = default;

// Describes a zoom screen as data. The image path travels as targetViewId, and without a
// configuration the preset name is empty.
ScreenArguments zoom_item::screenArguments(const Initialize& app, const QString& name, const QString& image,
                                           const Record& presetOverride)
{
    const Conf* conf = app.get<Conf>();
    ScreenArguments a;
    a.screen.set(QStringLiteral("name"), name);
    a.screen.set(QStringLiteral("targetView"), QStringLiteral("zoom"));
    a.screen.set(QStringLiteral("targetViewId"), image);
    a.screen.set(QStringLiteral("preset"), conf ? conf->Params.str(QStringLiteral("zoom_preset")) : QString());
    a.elements = QJsonObject();
    a.preset_override = presetOverride;
    return a;
}

void zoom_item::open(Initialize& app, const NodePtr& caller, const QString& name, const QString& image,
                     const Record& presetOverride)
{
    if (Screens* screens = app.get<Screens>())
        screens->getScreen(screenArguments(app, name, image, presetOverride), appStage(app), false, false, caller);
}

// The flag goes up before the layout starts, so a later or nested call can't build the box and its
// listeners twice.
void zoom_item::onFirstShown()
{
    if (!laidOut_) {
        laidOut_ = true;
        layOut();
    }
    Node::onFirstShown();
}

void zoom_item::layOut()
{
    TapFilter::useTouchPoints(app_);
    // Converts device pixels to page units: a stage 1080 wide at scale 2 gives Sw_ = 540. Without
    // a usable scale both sizes keep the values they had.
    if (const Stg* stg = app_.get<Stg>(); stg && stg->stageScale > 0) {
        Sw_ = stg->stageW / stg->stageScale;
        Sh_ = stg->stageH / stg->stageScale;
    }
    styleCaption();
    const ScreenPtr screen = screenContainer();

    if (!image.isEmpty()) {
        box_ = addChild(stageRect(QStringLiteral("imgContainer"), Sw_, Sh_));
        mask_ = addChild(stageRect(QStringLiteral("imgMask"), Sw_, Sh_));
        // The mask is a sibling of the box, not its child, so it stays put while the box moves and
        // grows, and clips the image to the stage.
        box_->setMask(mask_);
        const Conf* conf = app_.get<Conf>();
        const int interval = conf ? conf->Params.integer(QStringLiteral("double_tap_time"), kDefaultDoubleTapMs)
                                  : int(kDefaultDoubleTapMs);
        DoubleTapRecognizer::DoubleOptions taps;
        taps.tap.maxDurationMs = qint64(TapFilter::tapTime(app_));
        taps.maxIntervalMs = interval > 0 ? interval : kDefaultDoubleTapMs;
        doubleTap_ = DoubleTapRecognizer::attach(box_, taps);
        const std::weak_ptr<int> alive = alive_;
        box_->addListener(
            GestureEvents::DoubleTap,
            [this, alive](Event&) {
                if (!alive.expired())
                    closeScreen();
            },
            alive_);
        // Registered before the request below, so the event is caught even if the image is
        // available at once.
        box_->once(
            kImageLoaded,
            [this, alive](Event&) {
                if (!alive.expired())
                    onImageLoaded();
            },
            alive_);
        // The image covers the stage and isn't cropped. Aligned top left, its surplus lies to the
        // right and below, which is the shape boundsFor works with.
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ItemLayout::domainRoot(app_) + image, 0.5, box_, Sw_, Sh_, {},
                               QStringLiteral("proportionalOutside"), QStringLiteral("top"), QStringLiteral("left"),
                               false, kImageLoaded, /*noCache=*/true, /*crop=*/false);
    } else {
        // Nothing to show: the preloader would stay up for ever.
        app_.debug(QStringLiteral("application"), QStringLiteral("zoom page without an image: nothing to show"));
        if (Messages* messages = app_.get<Messages>())
            messages->removePreloader();
    }

    if (const auto caption = ItemLayout::field(*this, QStringLiteral("TitleTF"))) {
        if (title.isEmpty()) {
            removeChild(caption);
        } else {
            const double p = ItemLayout::indent(app_);
            caption->setX(2 * p);
            caption->setWidth(Sw_ - 4 * p);
            caption->setText(title);
            // Needs the text set first, because the height depends on it. With Sh_ = 600, a
            // caption 30 high and p = 10, y is 560.
            caption->setY(Sh_ - caption->height() - p);
            addChild(caption); // to the front
        }
    }

    // A click on the back button, by finger or sent by closeScreen, also starts the image on its
    // way home.
    if (box_ && screen && screen->headerBar)
        if (const NodePtr back = screen->headerBar->child(QStringLiteral("backBtn")))
            back->addListener(
                PointerEvents::Click,
                [this, alive = std::weak_ptr<int>(alive_)](Event&) {
                    if (!alive.expired())
                        settleHome();
                },
                alive_);
}

void zoom_item::styleCaption()
{
    const auto caption = ItemLayout::field(*this, QStringLiteral("TitleTF"));
    const ScreenPtr screen = screenContainer();
    if (!caption || !screen)
        return;
    const Record& p = screen->presets;
    TextFormat f = caption->defaultTextFormat();
    if (const QString face = p.str(QStringLiteral("element_title_font_type")); !face.isEmpty())
        f.font = face;
    // Fractions are cut off, so 18.7 becomes 18. The leading below is computed from this size, so
    // the size has to be settled first.
    if (const auto size = ItemKeys::number(p, QStringLiteral("item_title_font_size")); size && *size > 0)
        f.size = std::trunc(*size);
    if (const auto c = ItemKeys::colour(p, QStringLiteral("element_title_font_color")))
        f.color = *c;
    // The preset gives leading as a percentage of the font size, the format wants the extra space
    // between lines. Size 20 at 120 gives -floor(20 - 24 + 0.5) = 4; at 100 it gives 0.
    if (const auto L = ItemKeys::number(p, QStringLiteral("item_title_font_leading")))
        f.leading = -std::floor(f.size - f.size * *L / 100 + 0.5);
    caption->setTextFormat(f);
    caption->setAutoSize(TextAutoSize::Center);
}

// The preloader goes first, before the early returns, so it disappears even when the page has no
// screen or gesture container.
void zoom_item::onImageLoaded()
{
    if (Messages* messages = app_.get<Messages>())
        messages->removePreloader();
    const ScreenPtr screen = screenContainer();
    if (!screen)
        return;
    if (screen->headerBar && screen->headerBar->parent() == screen.get())
        screen->addChild(screen->headerBar); // above the page
    // An existing recognizer means the listener is in place too; a second one would apply each
    // movement twice.
    if (!screen->gestureContainer || transform_)
        return;
    transform_ = TransformRecognizer::attach(screen->gestureContainer);
    screen->gestureContainer->addListener(
        GestureEvents::Transform,
        [this, alive = std::weak_ptr<int>(alive_)](Event& e) {
            if (!alive.expired())
                onTransform(e);
        },
        alive_);
}

void zoom_item::onTransform(Event& e)
{
    const auto* g = GestureEvent::from(e);
    if (!g || !box_)
        return;
    switch (g->phase()) {
    // A tween left running from an earlier gesture would keep writing the position and fight the
    // fingers.
    case GestureEvent::Phase::Begin:
        // The fingers take the image where it is.
        app_.tweens().killTweensOf(box_.get());
        break;
    case GestureEvent::Phase::Update:
    case GestureEvent::Phase::All:
        panAndZoom(g->pan(), g->scale(), g->stageCenter());
        break;
    case GestureEvent::Phase::End:
        keepInBounds();
        break;
    }
}

// Applies one step of a gesture to the box as it now stands: pan is added to the position and
// ratio multiplies the current scale, so both must be changes since the last event, not totals.
// Limits are left to keepInBounds, so the image may go past its edges while the fingers are down.
void zoom_item::panAndZoom(QPointF panPx, double ratio, QPointF stageCentre)
{
    const Stg* stg = app_.get<Stg>();
    const double px = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    // Pan arrives in device pixels: 30 at a stage scale of 2 moves the box by 15.
    double x = box_->x() + panPx.x() / px;
    double y = box_->y() + panPx.y() / px;
    double sx = box_->scaleX(), sy = box_->scaleY();
    if (std::isfinite(ratio) && ratio > 0 && ratio != 1) {
        // Scaled about the fingers' centre, in the page's coordinates.
        const QPointF c = globalToLocal(stageCentre);
        // Keeps the point under the fingers still. With the centre at 100, x = 40 and ratio 1.5, x
        // becomes 100 - 60 * 1.5 = 10, and the image point that was 60 from the left edge is now
        // 90 from it, again at 100.
        x = c.x() + (x - c.x()) * ratio;
        y = c.y() + (y - c.y()) * ratio;
        sx *= ratio;
        sy *= ratio;
    }
    box_->setTransform(QTransform(sx, 0, 0, sy, x, y));
}

// Finds the nearest resting place without changing the box. The scale is raised to at least 1, and
// the position is limited for that raised scale. An image 600 wide on a stage 400 wide may have x
// from -200 to 0 at scale 1, so -250 becomes -200; at scale 2 the lower limit is -800.
zoom_item::Settled zoom_item::boundsFor(double scale, double x, double y) const
{
    // The box measured at scale 1: the stage, or the image where it reaches further.
    const QRectF unit = box_ ? box_->bounds() : QRectF(0, 0, Sw_, Sh_);
    Settled s{std::max(scale, 1.0), x, y};
    const double W = unit.right() * s.scale, H = unit.bottom() * s.scale;
    if (s.x > 0)
        s.x = 0;
    else if (s.x < Sw_ - W)
        s.x = Sw_ - W;
    if (s.y > 0)
        s.y = 0;
    else if (s.y < Sh_ - H)
        s.y = Sh_ - H;
    return s;
}

// The target position already assumes the final scale, so a box released at scale 0.8 and x = 30
// heads for scale 1 and x = 0 together. Scale and position use separate tweens with their own
// durations, and an axis already within its limits gets none.
void zoom_item::keepInBounds()
{
    const double scale = box_->scaleX();
    const Settled to = boundsFor(scale, box_->x(), box_->y());
    Tweens& tweens = app_.tweens();
    if (scale < 1) {
        TweenVars v;
        v.to = {{QStringLiteral("scaleX"), 1}, {QStringLiteral("scaleY"), 1}};
        tweens.to(box_, ScaleBackSeconds, v);
    }
    TweenProps move;
    if (to.x != box_->x())
        move.push_back({QStringLiteral("x"), to.x});
    if (to.y != box_->y())
        move.push_back({QStringLiteral("y"), to.y});
    if (!move.empty()) {
        TweenVars v;
        v.to = move;
        tweens.to(box_, BoundsSeconds, v);
    }
}

// Returns the image to scale 1 at the top left corner, the state it had before any gesture.
void zoom_item::settleHome()
{
    if (!box_)
        return;
    // Takes over whatever bounds tween still runs.
    app_.tweens().killTweensOf(box_.get());
    TweenVars v;
    v.to = {{QStringLiteral("scaleX"), 1}, {QStringLiteral("scaleY"), 1}, {QStringLiteral("x"), 0},
            {QStringLiteral("y"), 0}};
    app_.tweens().to(box_, SettleSeconds, v);
}

// Sends a click to the back button instead of closing the screen itself, so a double tap runs the
// same listeners as a press, settleHome included. Without a header bar or back button the double
// tap does nothing.
void zoom_item::closeScreen()
{
    const ScreenPtr screen = screenContainer();
    const NodePtr back = screen && screen->headerBar ? screen->headerBar->child(QStringLiteral("backBtn")) : nullptr;
    if (!back)
        return;
    Event click(PointerEvents::Click);
    back->dispatch(click);
}

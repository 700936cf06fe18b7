/*
 * Shows a slideshow as a row within a scrolling screen, its paging set by `mode`: "0" leaves it to
 * the timer, "1" adds the finger, "2" has arrows and no timer. layout() sizes the row, prepares
 * strip and arrows and requests the slides; renderSlideshow() puts them in and gets the scroller,
 * and handleScrollerCreated() wires it according to the mode. A single pending step drives the
 * timer, and nextSlide() renews it itself. While a slide is dragged in mode "1" the surrounding
 * screen's scroller is paused, and each way out of the drag has to release it again.
 */
#include "views/elements/slideshowRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "com/scrollController/ScrollController.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "views/elements/ElementStyle.h"

#include <cmath>

namespace {

constexpr double kFadeSeconds = 0.5;

// Replaces NaN and infinity, which a setting that is not a proper number can produce, before they
// reach sizes and positions.
double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

slideshowRow::slideshowRow(Initialize& app) : Node(QStringLiteral("slideshowRow")), app_(app) {}

// Releasing the screen matters here: a row destroyed in the middle of a drag would otherwise leave
// the screen's scroller paused.
slideshowRow::~slideshowRow()
{
    step_.cancel();
    holdScreen(false);
}

void slideshowRow::onFirstShown()
{
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

// Strip and scroller are kept, so coming back needs no new layout. The next step is then scheduled
// by screensChanged().
void slideshowRow::onRemovedFromStage()
{
    // Off the stage nothing pages, and a drag cut short no longer holds the screen.
    step_.cancel();
    holdScreen(false);
}

// holdingScreen_ pairs the calls. Repeated start events pause the screen once, and a release
// without a hold before it does nothing, so the clean-up paths can call this freely without
// resuming a scroller that something else paused.
void slideshowRow::holdScreen(bool hold)
{
    if (hold == holdingScreen_)
        return;
    holdingScreen_ = hold;
    if (const ScreenPtr s = parentScreen(); s && s->scroller) {
        if (hold)
            s->scroller->pauseScrolling();
        else
            s->scroller->resumeScrolling();
    }
}


// Sizes come first, as the strip's settings and the arrows' positions are computed from W and H.
// The slides are requested once strip_ exists, because renderSlideshow() returns without it.
void slideshowRow::layout()
{
    TapFilter::useTouchPoints(app_);
    setCacheAsBitmap(true);

    const Stg* stg = app_.get<Stg>();
    const Dev* dev = app_.get<Dev>();
    const Conf* conf = app_.get<Conf>();
    const ScreenPtr screen = parentScreen();
    const bool tablet = dev && dev->isTablet();
    const double p = conf ? finiteOr(conf->Params.num(QStringLiteral("default_indent"), 0), 0) : 0;
    W = stg && stg->baseW > 0 ? stg->baseW : 400;
    if (TypeParams.flag(QStringLiteral("slideshow_full_height"))) {
        // A missing or non-positive scale counts as 1, which also keeps the division below from
        // dividing by zero.
        const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
        // The room under the fixed headers, converted by the stage scale: a stage height of 1000
        // with headers of 100 at scale 2 gives 450.
        H = ((stg ? stg->stageH : 0) - (screen ? screen->fixedHeadersH : 0)) / scale;
    } else {
        // No fallback from one device's height to the other's: an empty one is 0.
        H = finiteOr(Loose::number(TypeParams.value(tablet ? QStringLiteral("element_height_t")
                                                            : QStringLiteral("element_height"))),
                     0);
    }
    // Headers taller than the stage, or a negative height in the settings, would otherwise give a
    // negative size.
    H = std::max(0.0, H);
    mode = TypeParams.str(QStringLiteral("slideshow_mode"));

    // Colours: the element's own with element_custom_color_use "1", else the preset's.
    const Record preset = screen ? screen->presets : Record();
    const ElementStyle style(AspectParams, preset);
    const quint32 bkgColor =
        ElementStyle::colour(style.ruleB(QStringLiteral("element_background_color"))).value_or(0xFFFFFF);
    const double bkgOpacity = std::clamp(
        ElementStyle::number(style.ruleB(QStringLiteral("element_background_opacity"))).value_or(1.0), 0.0, 1.0);
    const quint32 uiColor =
        ElementStyle::colour(style.ruleB(QStringLiteral("element_ui_color"), QStringLiteral("contents_ui_color")))
            .value_or(0x000000);
    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer"))) {
        bkg->setWidth(W);
        bkg->setHeight(H);
        Ui::setColor(*bkg, bkgColor, bkgOpacity);
    }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        Ui::setColor(*div, uiColor, 0.5);
        // The divider is later raised above the slides, and with the mouse off it takes no presses
        // from them.
        div->setMouseEnabled(false);
        if (AspectParams.flag(QStringLiteral("element_show_divider"))) {
            div->setWidth(W);
            // Placed by its middle on the row's lower edge. Whether it stays is settled in
            // renderSlideshow(), which raises or removes it.
            div->setPosition(W / 2, H);
        }
    }

    SlideStripSettings s;
    s.W = W;
    s.H = H;
    s.p = p;
    s.tablet = tablet;
    s.catid = TypeParams.str(QStringLiteral("slideshow_catid"));
    // The pager is set up from the element's own parameters, whereas the title colours on the next
    // line come from the screen's preset.
    s.readPager(TypeParams);
    s.readTitleColours(preset);
    strip_ = std::make_unique<SlideStrip>(app_, *this, s);

    // The background picture, above the template.
    const QString tabletImage = AspectParams.str(QStringLiteral("element_background_image_t"));
    // element_background_image decides whether there is a picture at all; the tablet picture only
    // takes its place when both are given.
    if (!AspectParams.isEmpty(QStringLiteral("element_background_image")))
        strip_->addBackground(tablet && !tabletImage.isEmpty() ? tabletImage
                                                              : AspectParams.str(QStringLiteral("element_background_image")),
                              AspectParams.str(QStringLiteral("element_background_scale")),
                              AspectParams.str(QStringLiteral("element_background_vAlign")),
                              AspectParams.str(QStringLiteral("element_background_hAlign")));

    arrows();

    SlidesQuery query;
    query.catid = s.catid;
    // A screen marked `recreate` asks for its slides without the cache.
    query.cache = !(screen && screen->recreate);
    query.sm = TypeParams.str(QStringLiteral("slideshow_use_sliderman"));
    query.ss = TypeParams.str(QStringLiteral("sliderman_sizes"));
    // The slides may arrive after the row is gone, so the callback must not assume that it still
    // exists.
    const std::weak_ptr<Node> self = shared_from_this();
    loadSlides(app_, query, self, [self](const SlidesResponse& answer) {
        if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
            view->renderSlideshow(answer);
    });

    strip_->makePager();
}

// Handles each side by itself: one arrow can stay while the other goes. A side stays only with its
// icon, its button and its picture together, so no button is left without a visible arrow.
void slideshowRow::arrows()
{
    const struct {
        const char* icon;
        const char* button;
        const char* key;
        const char* loader;
        bool right;
    } sides[] = {{"iconLeft", "BtnLeft", "slideshow_arrow_l", "iconL", false},
                 {"iconRight", "BtnRight", "slideshow_arrow_r", "iconR", true}};
    for (const auto& side : sides) {
        const NodePtr icon = child(QLatin1String(side.icon));
        const NodePtr button = child(QLatin1String(side.button));
        const QString image = TypeParams.str(QLatin1String(side.key));
        // Arrows belong to mode "2" and need a picture; elsewhere their parts go.
        if (mode != QLatin1String("2") || image.isEmpty() || !icon || !button) {
            if (icon)
                removeChild(icon);
            if (button)
                removeChild(button);
            continue;
        }
        // The left arrow sits at x 0, the right one flush with the row's end, both at mid-height.
        // With W 400, H 200 and icons of 40 by 40 the right one gets x 360 and y 80.
        const double x = side.right ? W - icon->width() : 0;
        const double y = H / 2 - icon->height() / 2;
        icon->setPosition(x, y);
        // Icon and button share one position; with the mouse off the icon lets presses through to
        // the button.
        icon->setMouseEnabled(false);
        button->setPosition(x, y);
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(app_.config().DOMAIN_ROOT + image, kFadeSeconds, icon, icon->width(), icon->height(),
                               QLatin1String(side.loader));
        const std::weak_ptr<Node> self = shared_from_this();
        // Copied because `side` refers to the table local to this method, which no longer exists
        // when a press arrives.
        const bool right = side.right;
        // A press acts at once: no tap test, no feedback.
        button->addListener(
            PointerEvents::Down,
            [self, right](Event&) {
                if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
                    right ? view->moveRight() : view->moveLeft();
            },
            alive_);
    }
}

// The first answer fills the strip and later ones are ignored. The divider and the arrows were
// there before the slides, so they are added again afterwards to lie above them.
void slideshowRow::renderSlideshow(const SlidesResponse& answer)
{
    if (!strip_ || strip_->rendered())
        return;
    totalSlides = int(answer.slides.size());
    const std::weak_ptr<Node> self = shared_from_this();
    strip_->render(answer.slides, [self](int index) {
        if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
            view->onSlideTap(index);
    });
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        if (AspectParams.flag(QStringLiteral("element_show_divider")))
            addChild(div);
        else
            removeChild(div);
    }
    // Arrows that arrows() removed are not found and stay away. Each button follows its icon and
    // so ends up above it.
    for (const char* name : {"iconLeft", "BtnLeft", "iconRight", "BtnRight"})
        if (const NodePtr part = child(QLatin1String(name)))
            addChild(part);

    // There may be no scroller. The slides then stay where they are, and the paging methods return
    // early.
    if (Screens* screens = app_.get<Screens>())
        scroller = screens->createHSlideScroller(shared_from_this(), W, H);
    if (scroller)
        handleScrollerCreated();
}

// Called once, when the scroller exists. The listeners reach the row through a weak pointer, so
// neither scroller nor timer keeps it alive.
void slideshowRow::handleScrollerCreated()
{
    const std::weak_ptr<Node> self = shared_from_this();
    // Turns a member function without parameters into a listener that runs only while the row
    // still exists.
    const auto withView = [self](void (slideshowRow::*fn)()) {
        return [self, fn](Event&) {
            if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
                (view.get()->*fn)();
        };
    };
    if (strip_->pagerContainer)
        scroller->addListener(ScrollController::PAGE_CHANGE, withView(&slideshowRow::handlePager), alive_);
    if (mode == QLatin1String("0")) {
        // Pausing the scroller shuts out the finger; the pages are then turned by nextSlide()
        // through scrollToPage().
        scroller->pauseScrolling();
    } else if (mode == QLatin1String("1")) {
        // A slide being dragged keeps the screen still until the slide has stopped.
        scroller->addListener(
            ScrollController::START_SCROLLING,
            [self](Event&) {
                if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
                    view->holdScreen(true);
            },
            alive_);
        // The counterpart of the hold above. Without it the screen would stay locked after the
        // first drag.
        scroller->addListener(
            ScrollController::STOP_SCROLLING,
            [self](Event&) {
                if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
                    view->holdScreen(false);
            },
            alive_);
    }
    // Every mode except "2" pages by itself, also an empty or unknown one.
    autoPaging_ = mode != QLatin1String("2");
    if (autoPaging_) {
        followScreens();
        // If the screen is covered at this moment no step is scheduled; screensChanged() does it
        // once the screen is on top.
        if (screenOnTop())
            scheduleStep(SlideStrip::startSeconds(TypeParams.value(QStringLiteral("slideshow_start_after"))));
    }
}

void slideshowRow::handlePager()
{
    if (scroller && strip_)
        strip_->showPage(scroller->currentPage().x());
}

bool slideshowRow::screenOnTop() const
{
    return SlideStrip::onTop(app_, parentScreen());
}

// The events concern the stack of screens as a whole, so the handler ignores which screen moved
// and asks afresh whether this row's own is on top.
void slideshowRow::followScreens()
{
    Screens* screens = app_.get<Screens>();
    if (!screens)
        return;
    const std::weak_ptr<Node> self = shared_from_this();
    const auto changed = [self](Event&) {
        if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
            view->screensChanged();
    };
    screens->addListener(Screens::ScreenEntered, changed, alive_);
    screens->addListener(Screens::ScreenLeft, changed, alive_);
}

// Covered or left: the pending step goes. On top again: paging starts over.
void slideshowRow::screensChanged()
{
    if (!autoPaging_)
        return;
    // A step already pending is left alone while the screen stays on top. Scheduling again at each
    // event would keep putting it off.
    if (!screenOnTop())
        step_.cancel();
    else if (!step_.active())
        scheduleStep(SlideStrip::startSeconds(TypeParams.value(QStringLiteral("slideshow_start_after"))));
}

// Cancelling first means at most one step is ever pending, whoever asks for it.
void slideshowRow::scheduleStep(double secs)
{
    step_.cancel();
    const std::weak_ptr<Node> self = shared_from_this();
    step_ = app_.tweens().delayedCall(secs, [self] {
        if (const auto view = std::dynamic_pointer_cast<slideshowRow>(self.lock()))
            view->nextSlide();
    });
}

// Renews the timer itself, so the rhythm does not depend on page changes: a page turned by finger
// does not restart the pause. While a finger is on the slides the turn is skipped, but the next
// step is still scheduled.
void slideshowRow::nextSlide()
{
    if (!scroller || !screenOnTop())
        return; // on top again, the screen's return starts it over
    if (!scroller->touchingScreen()) {
        const int page = scroller->currentPage().x();
        // With 3 slides, page 1 leads to 2 and page 2 back to 0.
        slideIndex = unsigned(page + 1 < totalSlides ? page + 1 : 0);
        scroller->scrollToPage(int(slideIndex), true);
    }
    scheduleStep(SlideStrip::pauseSeconds(TypeParams.value(QStringLiteral("slideshow_pause_time"))));
}

// Starts from the scroller's current page and wraps from the last slide to the first. No step
// needs replacing, since the arrows exist only in mode "2", which has no timer.
void slideshowRow::moveRight()
{
    if (!scroller)
        return;
    const int page = scroller->currentPage().x();
    slideIndex = unsigned(page + 1 < totalSlides ? page + 1 : 0);
    scroller->scrollToPage(int(slideIndex), true);
    scroller->pauseScrolling();
}

void slideshowRow::moveLeft()
{
    if (!scroller)
        return;
    const int page = scroller->currentPage().x();
    // Wraps the other way: with 4 slides, page 0 leads to 3 and page 3 to 2.
    slideIndex = unsigned(page > 0 ? page - 1 : totalSlides - 1);
    scroller->scrollToPage(int(slideIndex), true);
    scroller->pauseScrolling();
}

// An index outside the strip is ignored. The slide's action does the rest and gets the screen's
// name, or an empty one when the row has no screen.
void slideshowRow::onSlideTap(int index)
{
    if (!strip_ || index < 0 || index >= strip_->total())
        return;
    // The tapped slide's own target, go-back flag and screen parameters.
    const ScreenPtr screen = parentScreen();
    strip_->action(index).run(app_, shared_from_this(), screen ? screen->name() : QString());
}

/*
 * Builds a screen's pinned slideshow from the preset and turns its pages on a timer. layout()
 * creates the strip and requests the slides; the answer reaches renderSlideshow(), which fills the
 * strip and gets the scroller. From then on the cycle feeds itself: a step runs nextSlide(), which
 * scrolls, and the page change it causes makes handlePageChange() schedule the next step. cycling_
 * remembers a start that came before the scroller existed, so that handleScrollerCreated() can
 * catch up on it.
 */
#include "views/elements/fixed_slideShow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "com/scrollController/ScrollController.h"
#include "display/Stage.h"
#include "platform/UrlOpener.h"

#include <algorithm>
#include <cmath>

namespace {


} // namespace

fixed_slideShow::fixed_slideShow(Initialize& app) : Node(QStringLiteral("slideshow")), app_(app) {}

// A step's callback holds the view only weakly and would do nothing after this point; cancelling
// takes the timers out of the queue at once.
fixed_slideShow::~fixed_slideShow()
{
    cancelSteps();
}

// Counts the active handles and not the list's size, because steps that have run stay in steps_
// until the next schedule() or cancelSteps().
int fixed_slideShow::stepsPending() const
{
    return int(std::count_if(steps_.begin(), steps_.end(), [](const TimerHandle& h) { return h.active(); }));
}

// Built once. A second layout() would register the start and stop listeners again and replace the
// strip with an empty one.
void fixed_slideShow::onFirstShown()
{
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

// Strip, scroller and laidOut_ stay, so a return to the stage builds nothing anew. With cycling_
// cleared, the paging waits for another "StartSlideShow".
void fixed_slideShow::onRemovedFromStage()
{
    cycling_ = false;
    cancelSteps();
}

void fixed_slideShow::layout()
{
    TapFilter::useTouchPoints(app_);
    const Stg* stg = app_.get<Stg>();
    const Dev* dev = app_.get<Dev>();
    const Conf* conf = app_.get<Conf>();
    const ScreenPtr screen = parentScreen();
    const Record preset = screen ? screen->presets : Record();
    const bool tablet = dev && dev->isTablet();
    const double indent = conf ? conf->Params.num(QStringLiteral("default_indent"), 0) : 0;
    // An indent that is not a finite number counts as 0, so that NaN cannot spread into the
    // positions.
    const double p = std::isfinite(indent) ? indent : 0;
    startAfter = SlideStrip::startSeconds(preset.value(QStringLiteral("slideshow_start_after")));
    pauseTime = SlideStrip::pauseSeconds(preset.value(QStringLiteral("slideshow_pause_time")));
    H = Screens::fixedSlideshowHeight(preset, tablet);
    W = stg && stg->stageWs > 0 ? stg->stageWs : 400;

    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer"))) {
        bkg->setWidth(W);
        bkg->setHeight(H);
        // A value that is not a finite number gives full opacity; others are clamped, so 2.5
        // becomes 1 and -1 becomes 0.
        const double opacity = Loose::number(preset.value(QStringLiteral("element_background_opacity")));
        Ui::setColor(*bkg, preset.colour(QStringLiteral("element_background_color"), 0xFFFFFF),
                     std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0);
    }

    // Registered before the slides are requested, so a start that arrives during the loading is
    // noted. Capturing plain `this` is enough, since the listeners sit on this view itself.
    addListener(StartSlideShow, [this](Event&) { onStart(); }, alive_);
    addListener(StopSlideshow, [this](Event&) { onStop(); }, alive_);

    SlideStripSettings s;
    s.W = W;
    s.H = H;
    s.p = p;
    s.tablet = tablet;
    s.catid = preset.str(QStringLiteral("slideshow_catid"));
    s.readPager(preset);
    s.readTitleColours(preset);
    // The pager needs both its pictures.
    if (s.pagerInactiveImage.isEmpty() || s.pagerActiveImage.isEmpty())
        s.pager = SlideStripSettings::Pager::None;
    strip_ = std::make_unique<SlideStrip>(app_, *this, s);

    strip_->addBackground(preset.str(QStringLiteral("slideshow_background_image")),
                          preset.str(QStringLiteral("slideshow_background_scale")),
                          preset.str(QStringLiteral("slideshow_background_vAlign")),
                          preset.str(QStringLiteral("slideshow_background_hAlign")));

    SlidesQuery query;
    query.catid = s.catid;
    query.sm = preset.str(QStringLiteral("slideshow_use_sliderman"));
    query.ss = preset.str(QStringLiteral("sliderman_sizes"));
    // The answer may come after the view is gone. The weak pointer then no longer locks and the
    // answer is dropped.
    const std::weak_ptr<Node> self = shared_from_this();
    loadSlides(app_, query, self, [self](const SlidesResponse& answer) {
        if (const auto view = std::dynamic_pointer_cast<fixed_slideShow>(self.lock()))
            view->renderSlideshow(answer);
    });

    strip_->makePager();
}

// Only the first answer counts: once the strip is rendered, later ones are ignored. totalSlides is
// set before the scroller exists, because nextSlide() needs it to wrap around.
void fixed_slideShow::renderSlideshow(const SlidesResponse& answer)
{
    if (!strip_ || strip_->rendered())
        return;
    totalSlides = int(answer.slides.size());
    const std::weak_ptr<Node> self = shared_from_this();
    strip_->render(answer.slides, [self](int index) {
        if (const auto view = std::dynamic_pointer_cast<fixed_slideShow>(self.lock()))
            view->onSlideTap(index);
    });
    // Without a scroller the slides stand still: nextSlide() returns at once and schedules nothing
    // further.
    if (Screens* screens = app_.get<Screens>())
        scroller = screens->createHSlideScroller(shared_from_this(), W, H);
    if (scroller)
        handleScrollerCreated();
}

void fixed_slideShow::handleScrollerCreated()
{
    const std::weak_ptr<Node> self = shared_from_this();
    scroller->addListener(
        ScrollController::PAGE_CHANGE,
        [self](Event&) {
            if (const auto view = std::dynamic_pointer_cast<fixed_slideShow>(self.lock())) {
                view->handlePageChange();
                view->handlePager();
            }
        },
        alive_);
    // Slides that came after the cycle started start it now, rather than waiting
    // for the next entry of the screen.
    if (cycling_ && stepsPending() == 0)
        schedule(startAfter);
}

void fixed_slideShow::handlePager()
{
    if (scroller && strip_)
        strip_->showPage(scroller->currentPage().x());
}

// Cancelling first leaves at most one step pending, and a page turned by finger gets its full
// pause as well. On a covered screen nothing is scheduled and the cycle ends here.
void fixed_slideShow::handlePageChange()
{
    cancelSteps();
    if (scroller)
        slideIndex = scroller->currentPage().x();
    if (screenOnTop())
        schedule(pauseTime);
}

void fixed_slideShow::onStart()
{
    // A start that reaches a screen covered again meanwhile starts nothing: the
    // screen's next uncovering sends another.
    if (!screenOnTop())
        return;
    cycling_ = true;
    // Adds a step without cancelling earlier ones. If two are pending, the first to turn a page
    // removes the other through handlePageChange().
    schedule(startAfter);
}

// Clearing cycling_ also keeps slides that arrive later from starting the cycle.
void fixed_slideShow::onStop()
{
    cycling_ = false;
    cancelSteps();
}

// Handles of steps that have run are dropped first, otherwise the list would grow with each pause
// during which a finger stays on the slides.
void fixed_slideShow::schedule(double seconds)
{
    steps_.erase(std::remove_if(steps_.begin(), steps_.end(), [](const TimerHandle& h) { return !h.active(); }),
                 steps_.end());
    const std::weak_ptr<Node> self = shared_from_this();
    steps_.push_back(app_.tweens().delayedCall(seconds, [self] {
        if (const auto view = std::dynamic_pointer_cast<fixed_slideShow>(self.lock()))
            view->nextSlide();
    }));
}

void fixed_slideShow::cancelSteps()
{
    for (const TimerHandle& h : steps_)
        h.cancel();
    steps_.clear();
}

bool fixed_slideShow::screenOnTop() const
{
    return SlideStrip::onTop(app_, parentScreen());
}

// Schedules the next step itself only when a finger is in the way. After a scroll the page change
// does that, so a further schedule() at the end would leave two steps pending.
void fixed_slideShow::nextSlide()
{
    if (!scroller || !screenOnTop())
        return;
    if (scroller->touchingScreen()) {
        // Held by a finger: try again one pause later instead of stopping for good.
        schedule(pauseTime);
        return;
    }
    const int page = scroller->currentPage().x();
    // With 5 slides, page 3 leads to 4 and page 4 back to 0. The scroller's page is the starting
    // point and not slideIndex, so the step continues from where a finger left off.
    slideIndex = page + 1 < totalSlides ? page + 1 : 0;
    scroller->scrollToPage(slideIndex, true);
}

// The index is checked against the strip before the slide is looked up. The event goes out before
// the address or the screen is opened, and an address that cannot be opened sends none.
void fixed_slideShow::onSlideTap(int index)
{
    if (!strip_ || index < 0 || index >= strip_->total())
        return;
    const LinkAction& action = strip_->action(index);
    const QString label = strip_->slide(index).eventLabel();
    Stats* stats = app_.get<Stats>();
    if (action.external()) {
        const QString url = action.openableUrl(app_);
        if (url.isEmpty())
            return;
        if (stats && !label.isEmpty())
            stats->trackEvent(QStringLiteral("Slide"), url, label);
        if (UrlOpener* urls = app_.platform().urls.get())
            urls->open(url);
        return;
    }
    if (stats && !label.isEmpty())
        stats->trackEvent(QStringLiteral("Slide"), QStringLiteral("Click"), label);
    // This slideshow passes neither the slide's go-back flag nor its screen parameters.
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(action.ctaArguments, app_.get<Stage>(), false, false, shared_from_this());
}

#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "runtime/Scheduler.h"
#include "views/elements/SlideStrip.h"

#include <QString>

#include <memory>
#include <vector>

class Initialize;
class ScrollController;
struct SlidesResponse;

// The slideshow pinned under the header bar of a screen whose preset has
// slideshow_use "1" (the screen factory makes it, names it "slideshow" and counts
// its height into fixedHeadersH). It takes its whole configuration from the
// screen's preset, pages by finger and automatically, and runs its automatic paging
// only between "StartSlideShow" and "StopSlideshow", which the navigation stack and
// the application send to it.
//
// The cycle: "StartSlideShow" schedules a step slideshow_start_after seconds later;
// every page change (a step's or a finger's) replaces the pending step by one
// slideshow_pause_time seconds later; "StopSlideshow" cancels it. A step moves to
// the next page (from the last back to the first) only while its screen is on top;
// a finger held on the slides puts the step off by one pause, and slides that arrive
// while the cycle runs start it slideshow_start_after seconds after they are laid out.
//
// Template child: fullColorContainer.
class fixed_slideShow : public Node, public ScreenBound {
public:
    static inline const QString StartSlideShow = QStringLiteral("StartSlideShow");
    static inline const QString StopSlideshow = QStringLiteral("StopSlideshow");

    explicit fixed_slideShow(Initialize& app);
    ~fixed_slideShow() override;
    QString kind() const override { return QStringLiteral("fixed_slideShow"); }

    ScreenPtr parentScreen() const { return screenContainer(); }

    // --- state after the first showing
    double W = 0;
    double H = 0;
    double startAfter = 0; // seconds
    double pauseTime = 0;  // seconds
    int totalSlides = 0;
    int slideIndex = 0;
    std::shared_ptr<ScrollController> scroller; // with two slides or more
    bool laidOut() const { return laidOut_; }
    // Steps pending (a second "StartSlideShow" before the first step adds one).
    int stepsPending() const;
    const SlideStrip* strip() const { return strip_.get(); }

    void renderSlideshow(const SlidesResponse& answer);
    void nextSlide();

protected:
    void onFirstShown() override;
    void onRemovedFromStage() override;

private:
    void layout();
    void handleScrollerCreated();
    void handlePager();
    void handlePageChange();
    void onStart();
    void onStop();
    void onSlideTap(int index);
    void schedule(double seconds);
    void cancelSteps();
    bool screenOnTop() const;

    Initialize& app_;
    std::unique_ptr<SlideStrip> strip_;
    std::vector<TimerHandle> steps_;
    bool laidOut_ = false;
    bool cycling_ = false; // between "StartSlideShow" and "StopSlideshow"
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include "Startup/ElementView.h"
#include "display/Node.h"
#include "runtime/Scheduler.h"
#include "views/elements/SlideStrip.h"

#include <QString>

#include <memory>
#include <optional>

class Initialize;
class ScrollController;
struct SlidesResponse;

// The slideshow element (element type "4"): slides from the slides request side by
// side, paged by finger, by the arrows or automatically, with a pager of dots and a
// tap action per slide. Its creator sets the ElementView properties (TypeParams is
// the element's slideshow_params); it lays itself out when first shown.
//
// Modes (slideshow_mode): "0" automatic paging only (the screen scrolls under a
// finger); "1" finger and automatic paging, the screen held still while a slide is
// dragged; "2" finger paging and arrows, no automatic paging (after the first arrow
// press only the arrows page); anything else finger and automatic paging.
//
// Automatic paging runs only while the element's screen is on top: covered or left,
// its pending step is cancelled; when the screen is on top again the next step comes
// slideshow_start_after seconds later.
//
// Template children: fullColorContainer, rowDiv, iconLeft, iconRight, BtnLeft, BtnRight.
class slideshowRow : public Node, public ElementView {
public:
    explicit slideshowRow(Initialize& app);
    ~slideshowRow() override;
    QString kind() const override { return QStringLiteral("slideshowRow"); }

    ScreenPtr parentScreen() const { return screenContainer(); }

    // --- state after the first showing
    double W = 0;
    double H = 0;
    int totalSlides = 0;
    unsigned slideIndex = 0; // the page of the last automatic step or arrow press
    QString mode;
    std::shared_ptr<ScrollController> scroller; // with two slides or more
    bool laidOut() const { return laidOut_; }
    // An automatic step is pending.
    bool stepPending() const { return step_.active(); }
    const SlideStrip* strip() const { return strip_.get(); }

    // --- operations
    void renderSlideshow(const SlidesResponse& answer);
    void nextSlide();
    void moveLeft();
    void moveRight();

protected:
    void onFirstShown() override;
    void onRemovedFromStage() override;

private:
    void layout();
    void arrows();
    void handleScrollerCreated();
    void handlePager();
    void onSlideTap(int index);
    void scheduleStep(double seconds);
    // Whether the element's screen is the one on top.
    bool screenOnTop() const;
    void followScreens();
    // Mode "1": the screen's scroller held still (or free again) while a slide is dragged.
    void holdScreen(bool hold);
    void screensChanged();

    Initialize& app_;
    std::unique_ptr<SlideStrip> strip_;
    TimerHandle step_;
    bool laidOut_ = false;
    bool autoPaging_ = false;
    bool holdingScreen_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include "Startup/TutorialControls.h"
#include "views/headerbars/HeaderBar.h"

class TwoStateView;

// The bar of tutorial screens: a close control at the top left and, at the top right,
// the toggle that blocks the tutorial (state 1 not blocked, state 2 blocked) with its
// label. Neither has a background. Both controls start hidden: the tutorial content
// shows each of them on the pages that allow it (hideControls, revealControls,
// followPage).
class HeaderBar_tutorial : public HeaderBar, public TutorialControls {
public:
    // Seconds of a control's grow-and-fade in or out.
    static constexpr double ControlSeconds = 0.5;

    explicit HeaderBar_tutorial(Initialize& app);

    // --- for the tutorial content
    // While the pages load: both controls and their tap areas hidden.
    void hideControls() override;
    // When the pages have come: both controls visible but transparent at half size.
    void revealControls() override;
    // The controls of a page (a tutorial page record): the close control when its
    // tutorial_close is "1", the block toggle when its tutorial_block is "1" and the
    // screen's tutorial is lockable; the others shrink and fade out, and their tap
    // areas go.
    void followPage(const Record& page);
    void followPage(bool close, bool block) override;

    bool blocked() const;
    // Whether the screen's tutorial may be blocked (its datas.lockable).
    bool lockable() const;

protected:
    void layout() override;

private:
    void showControl(const NodePtr& control, const NodePtr& area, bool on);
    void toggleBlock();
    std::shared_ptr<TwoStateView> blockToggle() const;
};

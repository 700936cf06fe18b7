#pragma once

#include "display/Node.h"

// The tutorial header bar's two controls as the tutorial body drives them: the close
// control (closeContainer, its tap area backBtn, which leaves the screen) and the lock
// control (blockContainer, its tap area blockBtn). The bar "HeaderBar_tutorial"
// implements it; the body finds it on the screen's headerBar.
class TutorialControls {
public:
    virtual ~TutorialControls() = default;
    // While the pages load: both controls and their tap areas hidden.
    virtual void hideControls() = 0;
    // When the pages have come: both controls visible, transparent, at half size.
    virtual void revealControls() = 0;
    // The controls of the page shown: each grows in (its tap area shown) when on, else
    // shrinks out (its tap area hidden). The lock control stays out on a tutorial that
    // can't be locked, whatever `lock` says.
    virtual void followPage(bool close, bool lock) = 0;

    static TutorialControls* of(Node* bar) { return dynamic_cast<TutorialControls*>(bar); }
};

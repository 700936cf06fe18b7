#pragma once

#include "views/LoopingStates.h"

// The looping spinner of the splash and of the page preloader: a ring of dots
// ("dot1" ... "dot12" of its template) in which a bright dot runs round, leaving a
// fading trail. It plays from its creation, advancing one state every 1/12 second
// while it is on the stage; its reference point is its bottom-right corner.
class SplashPreloader : public LoopingStates {
public:
    static constexpr int States = 12;
    static constexpr qint64 StateMs = 83;

    SplashPreloader();
    QString kind() const override { return QStringLiteral("SplashPreloader"); }

protected:
    void onFirstShown() override;
    void showState(int state) override;
};

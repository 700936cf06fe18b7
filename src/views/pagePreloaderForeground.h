#pragma once

#include "views/LoopingStates.h"

class Initialize;

// The page preloader's foreground when the configuration names an image for it
// (page_preloader_foreground): the image fitted into its "imgCont", gently pulsing
// over its states 2 to 25 while the preloader shows.
class pagePreloaderForeground : public LoopingStates {
public:
    static constexpr int First = 2;
    static constexpr int Last = 25;
    static constexpr qint64 StepMs = 40;

    explicit pagePreloaderForeground(Initialize& app);
    QString kind() const override { return QStringLiteral("pagePreloaderForeground"); }

protected:
    void onFirstShown() override;
    void showState(int state) override;

private:
    Initialize& app_;
};

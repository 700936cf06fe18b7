#pragma once

#include "views/LoopingStates.h"

class Initialize;

// The small waiting indicator that authored templates place: the icon pack's
// "page_preloader" icon in "iconCont" > "imgCont", turning round over its states 2
// to 101.
class PagePreloader : public LoopingStates {
public:
    static constexpr int First = 2;
    static constexpr int Last = 101;
    static constexpr qint64 StepMs = 20;

    explicit PagePreloader(Initialize& app);
    QString kind() const override { return QStringLiteral("PagePreloader"); }

protected:
    void onFirstShown() override;
    void showState(int state) override;

private:
    Initialize& app_;
};

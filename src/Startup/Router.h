#pragma once

#include "Startup/ScreenContainer.h"

#include <QString>
#include <QStringList>

#include <memory>

class Initialize;

// The stack of open screens, by name; index 0 is the main screen. It is updated only
// at the ends of transitions (Screens calls updateNavArray) and by the home return.
// Invariant: navArray has navLevel + 1 entries, the last names the current screen.
class Router {
public:
    static inline const QString ExitComplete = QStringLiteral("exitComplete");
    static inline const QString StartSlideShow = QStringLiteral("StartSlideShow");
    static inline const QString StopSlideshow = QStringLiteral("StopSlideshow");

    explicit Router(Initialize& app);
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    QStringList navArray;
    int navLevel = 0;

    // After a screen's enter tween ("enter") or exit tween (anything else).
    void updateNavArray(const ScreenPtr& movingScreen, const QString& navDirection);
    // Back to the home screen: without reload the screens between it and the top go at
    // once and the top one tweens out; with reload every screen goes and the home screen
    // is built again. With dismissPreloader the page preloader goes at the end.
    void backToMain(bool dismissPreloader = false, bool reloadHome = false);
    // One screen back, as the back key does: the top screen's back button when it has one
    // that acts, else the screen is left. Nothing while screens move or at the main screen.
    void oneScreenBack();

    // The screen on the stage that entry `level` names (nullptr when none).
    ScreenPtr screenAt(int level) const;
    // The level of the screen of that name on the stack, -1 when it is not on it.
    int levelOf(const QString& name) const;

private:
    void enter(const ScreenPtr& screen);
    void exit(const ScreenPtr& screen);
    void restoreInput(ScreenContainer& screen);
    void startSlideshowLater(const ScreenPtr& screen);
    void refreshMainIcons(const ScreenContainer& screen);
    void trackScreenView(const ScreenContainer& screen);

    Initialize& app_;
};

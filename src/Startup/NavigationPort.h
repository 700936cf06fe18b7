#pragma once

#include "Startup/ScreenArguments.h"

#include <QString>

#include <memory>

class Node;

// What the start-up services ask of the screen engine: open a screen, go back, and
// the few facts about the current screen that the app's lifecycle reacts to. The
// screen engine implements it (ScreenNavigation); tests put a recording one in.
class NavigationPort {
public:
    virtual ~NavigationPort() = default;

    // Opens a screen (the home screen with isMain; alerts with recreate and "isAlert").
    virtual void getScreen(const ScreenArguments& args, bool isMain = false, bool recreate = false,
                           const std::shared_ptr<Node>& caller = {}, const QString& actionVar = {}) = 0;

    // True once the main screen has finished entering.
    virtual bool mainLoaded() const = 0;
    // Depth of the navigation stack: 0 with the main screen on top.
    virtual int navLevel() const = 0;
    // Name of the screen on top ("" before the first).
    virtual QString currentScreen() const = 0;

    // Back to the home screen: with reloadHome a newly built one, every screen removed
    // (login, logout); with dismissPreloader the page preloader goes at the end.
    virtual void backToMain(bool dismissPreloader, bool reloadHome) = 0;
    // One screen back, as the current header bar's back button does.
    virtual void oneScreenBack() = 0;
    // Leaves the screen on top.
    virtual void exitCurrentScreen() = 0;
    // Leaves the screen of that name, whatever is on top of it (an alert page closes
    // its own screen this way); nothing when there is no such screen.
    virtual void exitScreen(const QString& name) = 0;

    // The current screen's fixed slideshow: resume ("StartSlideShow") or stop ("StopSlideshow").
    virtual void signalFixedSlideshow(const QString& event) = 0;
    // The current screen's web page address; "" when it shows none.
    virtual QString currentWebUrl() const = 0;
    // The app's web view, above all screens.
    virtual bool webViewExists() const = 0;
    virtual bool webViewVisible() const = 0;
    virtual void showWebView() = 0;
    virtual void hideWebView() = 0;
};

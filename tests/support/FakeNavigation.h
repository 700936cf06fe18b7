#pragma once

#include "Startup/NavigationPort.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A recording navigation port for tests: every request is kept in order, and the
// facts the services read (main loaded, depth, current screen, web view) are set
// by the test. It never builds a screen.
class FakeNavigation : public NavigationPort {
public:
    struct ScreenCall {
        ScreenArguments args;
        bool isMain = false;
        bool recreate = false;
        std::shared_ptr<Node> caller;
        QString actionVar;
    };
    struct BackToMainCall {
        bool rebuild = false;
        bool removeAll = false;
    };

    // What was asked, in order of arrival.
    std::vector<ScreenCall> screens;
    std::vector<BackToMainCall> backToMains;
    int oneScreenBacks = 0;
    int exitCurrentScreens = 0;
    QStringList exitedScreens; // by exitScreen
    QStringList slideshowSignals;
    int webViewShows = 0;
    int webViewHides = 0;
    // Every call by name ("getScreen", "backToMain", "oneScreenBack", "exitCurrentScreen",
    // "signalFixedSlideshow", "showWebView", "hideWebView"), for order checks.
    QStringList log;

    // The state the services read; the test sets it.
    bool isMainLoaded = false;
    int level = 0;
    QString screen;
    QString webUrl;
    bool webView = false;
    bool webViewShown = false;

    // Optional reactions, run after recording (a test can raise an event, say).
    std::function<void(const ScreenCall&)> onGetScreen;
    std::function<void(const BackToMainCall&)> onBackToMain;
    std::function<void()> onOneScreenBack;

    void getScreen(const ScreenArguments& args, bool isMain = false, bool recreate = false,
                   const std::shared_ptr<Node>& caller = {}, const QString& actionVar = {}) override
    {
        screens.push_back({args, isMain, recreate, caller, actionVar});
        log << QStringLiteral("getScreen");
        if (onGetScreen)
            onGetScreen(screens.back());
    }

    bool mainLoaded() const override { return isMainLoaded; }
    int navLevel() const override { return level; }
    QString currentScreen() const override { return screen; }

    void backToMain(bool rebuild, bool removeAll) override
    {
        backToMains.push_back({rebuild, removeAll});
        log << QStringLiteral("backToMain");
        if (onBackToMain)
            onBackToMain(backToMains.back());
    }
    void oneScreenBack() override
    {
        ++oneScreenBacks;
        log << QStringLiteral("oneScreenBack");
        if (onOneScreenBack)
            onOneScreenBack();
    }
    void exitCurrentScreen() override
    {
        ++exitCurrentScreens;
        log << QStringLiteral("exitCurrentScreen");
    }
    void exitScreen(const QString& name) override
    {
        exitedScreens << name;
        log << QStringLiteral("exitScreen");
    }

    void signalFixedSlideshow(const QString& event) override
    {
        slideshowSignals << event;
        log << QStringLiteral("signalFixedSlideshow");
    }
    QString currentWebUrl() const override { return webUrl; }
    bool webViewExists() const override { return webView; }
    bool webViewVisible() const override { return webView && webViewShown; }
    void showWebView() override
    {
        ++webViewShows;
        webViewShown = true;
        log << QStringLiteral("showWebView");
    }
    void hideWebView() override
    {
        ++webViewHides;
        webViewShown = false;
        log << QStringLiteral("hideWebView");
    }

    // The screen name of the last getScreen ("" when none).
    QString lastScreenName() const
    {
        return screens.empty() ? QString() : screens.back().args.screen.str(QStringLiteral("name"));
    }
};

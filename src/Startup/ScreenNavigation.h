#pragma once

#include "Startup/NavigationPort.h"

class Initialize;

// The screen engine as the start-up services see it (App, Messages): NavigationPort
// over Screens, Router and Contents.
class ScreenNavigation final : public NavigationPort {
public:
    explicit ScreenNavigation(Initialize& app) : app_(app) {}

    void getScreen(const ScreenArguments& args, bool isMain = false, bool recreate = false,
                   const std::shared_ptr<Node>& caller = {}, const QString& actionVar = {}) override;
    bool mainLoaded() const override;
    int navLevel() const override;
    QString currentScreen() const override;
    void backToMain(bool dismissPreloader, bool reloadHome) override;
    void oneScreenBack() override;
    void exitCurrentScreen() override;
    void exitScreen(const QString& name) override;
    void signalFixedSlideshow(const QString& event) override;
    QString currentWebUrl() const override;
    bool webViewExists() const override;
    bool webViewVisible() const override;
    void showWebView() override;
    void hideWebView() override;

private:
    Initialize& app_;
};

// Creates the screen engine's services (Contents, Router, Screens) and registers it as
// the app's NavigationPort, unless the app has one already. Returns the port in use.
NavigationPort& installScreenEngine(Initialize& app);

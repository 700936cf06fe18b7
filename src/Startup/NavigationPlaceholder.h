#pragma once

#include "Startup/AlertContents.h"
#include "Startup/NavigationPort.h"

#include <memory>

class Initialize;
class Node;

// Stands in for the screen engine until it exists. The main screen request shows an
// empty main screen; on the next pass it is entered: "MainScreen_Entered" on the
// stage, mainLoaded, then what the engine does on each main entry for the services
// (App::onMainScreenEntered, which attaches the back key; the overlay's configured
// texts; the update prompt). An alert request ("alert" target) opens a plain alert
// screen with the title, the message and one button per option, each acting through
// Messages::chooseOption; leaving the screen closes it. Other screens are not shown
// (a debug message says so).
class NavigationPlaceholder final : public NavigationPort {
public:
    explicit NavigationPlaceholder(Initialize& app);
    ~NavigationPlaceholder() override;

    void getScreen(const ScreenArguments& args, bool isMain = false, bool recreate = false,
                   const std::shared_ptr<Node>& caller = {}, const QString& actionVar = {}) override;

    bool mainLoaded() const override { return mainLoaded_; }
    int navLevel() const override { return alertScreen_ ? 1 : 0; }
    QString currentScreen() const override;

    void backToMain(bool rebuild, bool removeAll) override;
    void oneScreenBack() override { exitCurrentScreen(); }
    void exitCurrentScreen() override;

    void signalFixedSlideshow(const QString&) override {}
    QString currentWebUrl() const override { return {}; }
    bool webViewExists() const override { return false; }
    bool webViewVisible() const override { return false; }
    void showWebView() override {}
    void hideWebView() override {}

    // The screens on the stage: "mainScreen" and, while one is up, "alertScreen"
    // (with "titleTF", "messageTF", "option0".."option2" and, when cancelable, "closeBtn").
    std::shared_ptr<Node> mainScreen() const { return main_; }
    std::shared_ptr<Node> alertScreen() const { return alertScreen_; }

private:
    void enterMain(const QString& actionVar);
    void openAlert(const ScreenArguments& args);
    std::shared_ptr<Node> buildAlertScreen(const AlertContents& alert);

    Initialize& app_;
    std::shared_ptr<Node> main_;
    QString mainName_;
    bool mainLoaded_ = false;
    std::shared_ptr<Node> alertScreen_;
    QString alertName_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

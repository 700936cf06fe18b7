#pragma once

#include "Startup/ScreenArguments.h"

#include <QString>

#include <memory>

class Initialize;
class Node;

// What the header bars ask of the screen engine, the scanner and the web view. The
// app instance holds one (app.get<HeaderBarActions>()); tests put a recording one in
// its place.
class HeaderBarActions {
public:
    virtual ~HeaderBarActions() = default;

    // Leaves the bar's screen (the bar has switched the screen's input off already).
    virtual void screenExit(const std::shared_ptr<Node>& screen) = 0;
    // Drops every screen above the home screen, which comes back.
    virtual void backToMain() = 0;
    // Opens a screen (the user and settings screens of the home bars).
    virtual void getScreen(const ScreenArguments& args, const std::shared_ptr<Node>& caller) = 0;
    // Opens a system screen ("favorites", "notifications", "barcode", ...).
    virtual void getSystemScreen(const std::shared_ptr<Node>& caller, const QString& systemCall) = 0;
    // Starts the code scanner.
    virtual void startScan() = 0;
    // Loads the back link a web page announced (the bar's backLink) into the app's web
    // view on that screen, with the page preloader when the screen uses it.
    virtual void followBackLink(const std::shared_ptr<Node>& screen) = 0;
};

// The actions of the app: the screen engine (Screens, Router), the scanner and the web
// view's contents.
class EngineHeaderBarActions final : public HeaderBarActions {
public:
    explicit EngineHeaderBarActions(Initialize& app) : app_(app) {}

    void screenExit(const std::shared_ptr<Node>& screen) override;
    void backToMain() override;
    void getScreen(const ScreenArguments& args, const std::shared_ptr<Node>& caller) override;
    void getSystemScreen(const std::shared_ptr<Node>& caller, const QString& systemCall) override;
    void startScan() override;
    void followBackLink(const std::shared_ptr<Node>& screen) override;

private:
    Initialize& app_;
};

#pragma once

#include "Startup/ScreenArguments.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Initialize;
class WebView;
struct WebScriptMessage;

// What the bridge asks of the screen engine about the screen on top.
class BridgeScreens {
public:
    virtual ~BridgeScreens() = default;

    virtual bool hasCurrent() const = 0;
    virtual bool currentIsMain() const = 0;
    // The current screen's forced-rebuild flag (false without one).
    virtual bool currentRecreate() const = 0;
    virtual void setUsePreloader(bool on) = 0;
    virtual void setCanGoBack(bool on) = 0;
    // The header bar's back link; nothing when the screen has no header bar.
    virtual void setBackLink(const QString& address) = 0;
    // The current screen leaves and is removed (never called for the main screen).
    virtual void closeCurrent() = 0;
    // The web view hidden (parked right of the stage) and cleared with the blank page,
    // before the screens change.
    virtual void clearWebView() = 0;
    // A sub-screen above the current one.
    virtual void openScreen(const ScreenArguments& args, bool recreate, bool canGoBack,
                            const QJsonValue& screenParams) = 0;
};

// The messages pages post to the app through the web view. Only the top frame of a
// server page may speak (its origin is the server's, and the web view shows a server
// page); every field an action reads must have its type; a callback must be a plain
// name and its answer is written by a JSON writer. A refused message gets a debug
// message (and a trace line) and nothing else. Passwords, barcodes and login names
// never reach a debug text.
class WebBridge {
public:
    WebBridge(Initialize& app, WebView& view, BridgeScreens& screens);

    // A "scriptMessage" of the web view.
    void receive(const WebScriptMessage& message);

    // Runs an app link (the whole message of "apicall").
    std::function<void(const QString& link)> runAppLink;

    // --- the rules, on their own
    // The unescaped text as a JSON object; nullopt when it isn't one.
    static std::optional<QJsonObject> parse(const QString& text);
    // Why the fields this action reads don't have their types; "" when they do.
    static QString fieldProblem(const QString& action, const QJsonObject& message);
    static bool callbackName(const QString& name);
    // The script that answers `callback`: its name, "( ", the JSON text of `params`
    // (undefined when missing), " )".
    static QString answerScript(const QString& callback, const QJsonValue& params);
    // The text for the "data: " report: the action and what it opens; every other value masked ("***").
    static QString maskedReport(const QString& text);

private:
    void act(const QString& action, const QJsonObject& m, const QString& decoded);
    void navigate(const QJsonObject& m);
    void closeCurrent(const QString& why);
    void debug(const QString& text) const;
    void trace(const QString& action, bool accepted, const QString& why = {}, const QString& origin = {}) const;

    Initialize& app_;
    WebView& view_;
    BridgeScreens& screens_;
};

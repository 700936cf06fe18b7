#pragma once

#include "Startup/Contents.h"
#include "Startup/WebBridge.h"
#include "Startup/WebPages.h"

#include <QString>

#include <functional>
#include <memory>

class Initialize;
class WebView;

// The app's one web view (Contents::wv) over the platform's: the two states every
// screen change uses (hidden and parked right of the stage, shown at a screen's x),
// the loads of web screens with the page events that follow them, and the bridge.
//
// Each load belongs to a screen, its owner. The page events act on the screen on
// top only while it is the owner: a page that completes after its screen was left
// is not shown over another one, and the blank page that clears the view touches no
// other screen's header. The viewport comes from the owner's headers on each load.
class AppWebView final : public ScreenWebView, public BridgeScreens {
public:
    AppWebView(Initialize& app, WebView& view);
    ~AppWebView() override;

    WebView& view() const { return view_; }
    WebBridge& bridge() { return bridge_; }

    // Loads a screen's page: `address` (the screen's target or a back link) with the
    // app's parameters when it is a server page, kept as the screen's wvUrl. An address
    // without a scheme is taken under the server base URL. Only web pages load: any
    // other address leaves the screen empty, with a debug message.
    void load(const ScreenPtr& screen, const QString& address);
    // The viewport of a screen: under its fixed headers, the stage's width, the rest of
    // its height (stage pixels).
    QRectF viewportFor(const ScreenContainer& screen) const;
    // What the app adds to server pages now.
    WebPages::AppParams appParams() const;

    // --- ScreenWebView
    bool visible() const override;
    void hide() override;
    void showAt(double x) override;
    void reload(const ScreenPtr& screen, std::function<void()> loaded) override;
    void loadBlank() override;

    // --- BridgeScreens (the screen on top)
    bool hasCurrent() const override;
    bool currentIsMain() const override;
    bool currentRecreate() const override;
    void setUsePreloader(bool on) override;
    void setCanGoBack(bool on) override;
    void setBackLink(const QString& address) override;
    void closeCurrent() override;
    void clearWebView() override;
    void openScreen(const ScreenArguments& args, bool recreate, bool canGoBack, const QJsonValue& screenParams) override;

private:
    void startLoad(const ScreenPtr& screen, const QString& url);
    void onLocationChanging();
    void onLocationChanged();
    void onLoadComplete(const QString& title, bool ok);
    // The page of a web screen did not load.
    void pageFailed(ScreenContainer& owner);
    // The owner, when it is the screen on top.
    ScreenPtr ownerOnTop() const;
    ScreenPtr current() const;
    void setTitle(const ScreenContainer& screen, const QString* text, bool visible) const;
    void trace(const QString& change, const QJsonObject& details = {}) const;

    Initialize& app_;
    WebView& view_;
    WebBridge bridge_;
    std::weak_ptr<ScreenContainer> owner_;
    bool changingArmed_ = false;
    bool completeArmed_ = false;
    std::function<void()> loaded_; // a reload's, once
    std::vector<ListenerId> listeners_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

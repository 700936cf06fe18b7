#pragma once

#include "platform/WebView.h"
#include "platform/desktop/DesktopWebViewOptions.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QSize>
#include <QString>

#include <memory>

class QWebEngineProfile;
class QWidget;
class StageWindow;
class DesktopWebPage;
class DesktopBridgeEndpoint;


// The web view on Qt WebEngine: a QWebEngineView in the window's native-view layer,
// above the stage and placed in stage pixels; without a window (headless) in a host
// widget of its own, of stage size, offscreen. The app has it from the web view
// module (LazyWebView); prepareDesktopProcess() readies the process for it.
//
// The bridge: pages call window.vennot.postMessage(text). That only raises a DOM
// event; a script in an isolated world (which the page's scripts can't reach) hands
// the text to one QWebChannel object together with its frame's origin and whether it
// is the top frame. The channel's transport exists only in that world, so a page
// can't post to the object itself, and only the top frame has it.
class DesktopWebView final : public QObject, public WebView {
    Q_OBJECT
public:
    DesktopWebView(UrlOpener* opener, DesktopWebViewOptions options);
    ~DesktopWebView() override;

    // The desktop window whose native-view layer shows the view.
    void attach(StageWindow* window);

    void initialize(const QString& userAgent) override;
    bool initialized() const override { return initialized_; }
    void create(const QRectF& viewport, const WebViewSettings& settings) override;
    bool created() const override { return view_ != nullptr; }
    void setViewport(const QRectF& viewport) override;
    QRectF viewport() const override { return viewport_; }
    void setX(double x) override;
    double x() const override { return x_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void loadUrl(const QUrl& url) override;
    void loadDocument(const QString& html) override;
    void evaluate(const QString& script) override;
    QString title() const override;
    QUrl url() const override;
    QImage snapshot() const override;

    // The Qt view (tests), nullptr before create().
    QWebEngineView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DesktopBridgeEndpoint;
    friend class DesktopWebPage;
    void received(const QString& text, const QString& origin, bool topFrame);
    void linkOutside(const QUrl& url);
    void place();
    double hostScale() const;
    QWidget* host();
    void installScripts();

    DesktopWebViewOptions options_;
    QPointer<StageWindow> window_;
    std::unique_ptr<QWidget> ownHost_; // headless
    QWebEngineProfile* profile_ = nullptr;
    QPointer<QWebEngineView> view_;
    QPointer<QWebEnginePage> page_;
    DesktopBridgeEndpoint* endpoint_ = nullptr;
    bool initialized_ = false;
    bool initPending_ = false;
    QString userAgent_;
    WebViewSettings settings_;
    QRectF viewport_;
    double x_ = 0;
    bool visible_ = false;
};

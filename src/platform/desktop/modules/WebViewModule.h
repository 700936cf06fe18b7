#pragma once

class StageWindow;
class UrlOpener;
class WebView;
struct DesktopWebViewOptions;

// The C interface of the web view module (libselvor_webview), which holds the app's
// use of Qt WebEngine (DesktopWebView): the app loads it when the first web page is
// asked for (LazyWebView), so WebEngine costs the start nothing.
extern "C" {
// A new DesktopWebView; the caller owns it.
WebView* selvor_webview_create(UrlOpener* opener, const DesktopWebViewOptions* options);
// Puts it in the window's native-view layer.
void selvor_webview_attach(WebView* view, StageWindow* window);
}

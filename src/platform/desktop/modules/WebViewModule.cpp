/*
 * Creates desktop web views behind a C interface, using default options for null, and ignores
 * views of another type when attaching.
 */
#include "WebViewModule.h"

#include "platform/desktop/DesktopWebView.h"

extern "C" {

WebView* selvor_webview_create(UrlOpener* opener, const DesktopWebViewOptions* options)
{
    return new DesktopWebView(opener, options ? *options : DesktopWebViewOptions{});
}

void selvor_webview_attach(WebView* view, StageWindow* window)
{
    if (auto* desktop = dynamic_cast<DesktopWebView*>(view))
        desktop->attach(window);
}

} // extern "C"

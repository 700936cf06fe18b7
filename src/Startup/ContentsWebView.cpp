// The pages of "webview" screens, flyers included (not built yet).
#include "Startup/Contents.h"

void Contents::getWebView(const ScreenPtr& screen)
{
    showWithoutBody(screen, QStringLiteral("the web view is not built yet"));
}

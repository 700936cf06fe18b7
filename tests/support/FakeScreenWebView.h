#pragma once

#include "Startup/Contents.h"

#include <QStringList>

#include <functional>
#include <vector>

// The web view as the screen engine sees it, for tests: it records what it is asked
// and completes a reload only when the test says so.
class FakeScreenWebView final : public ScreenWebView {
public:
    bool shown = false;
    double x = 0;
    QStringList log; // "hide", "show <x>", "reload <url>", "blank"
    std::vector<std::function<void()>> pendingLoads;

    bool visible() const override { return shown; }
    void hide() override
    {
        shown = false;
        x = -1;
        log << QStringLiteral("hide");
    }
    void showAt(double at) override
    {
        shown = true;
        x = at;
        log << QStringLiteral("show %1").arg(at);
    }
    void reload(const ScreenPtr& screen, std::function<void()> loaded) override
    {
        log << QStringLiteral("reload ") + (screen ? screen->wvUrl : QString());
        pendingLoads.push_back(std::move(loaded));
    }
    void loadBlank() override { log << QStringLiteral("blank"); }

    // The page of the oldest reload has loaded.
    void completeLoad()
    {
        if (pendingLoads.empty())
            return;
        auto done = std::move(pendingLoads.front());
        pendingLoads.erase(pendingLoads.begin());
        if (done)
            done();
    }
};

#pragma once

#include "Startup/Datas.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Messages.h"
#include "Startup/Sharing.h"
#include "display/InputEvents.h"
#include "display/Renderer.h"
#include "support/MessagingApp.h"
#include "support/QtPrinters.h"
#include "views/headerbars/HeaderBar.h"
#include "Startup/HeaderBarActions.h"
#include "Startup/HeaderBarView.h"
#include "views/headerbars/HeaderBarViews.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Records what the header bars ask of the screen engine, in order.
class RecordingHeaderBarActions final : public HeaderBarActions {
public:
    struct Call {
        QString what; // "screenExit", "backToMain", "getScreen", "getSystemScreen", "startScan", "followBackLink"
        QString systemCall;
        ScreenArguments args;
        std::shared_ptr<Node> node; // the screen or the caller
        QString url;
    };
    std::vector<Call> calls;

    QStringList log() const
    {
        QStringList out;
        for (const Call& c : calls)
            out << (c.systemCall.isEmpty() ? c.what : c.what + ":" + c.systemCall);
        return out;
    }
    const Call& last() const { return calls.back(); }

    void screenExit(const std::shared_ptr<Node>& screen) override { calls.push_back({"screenExit", {}, {}, screen, {}}); }
    void backToMain() override { calls.push_back({"backToMain", {}, {}, {}, {}}); }
    void getScreen(const ScreenArguments& args, const std::shared_ptr<Node>& caller) override
    {
        calls.push_back({"getScreen", {}, args, caller, {}});
    }
    void getSystemScreen(const std::shared_ptr<Node>& caller, const QString& systemCall) override
    {
        calls.push_back({"getSystemScreen", systemCall, {}, caller, {}});
    }
    void startScan() override { calls.push_back({"startScan", {}, {}, {}, {}}); }
    void followBackLink(const std::shared_ptr<Node>& screen) override
    {
        calls.push_back({"followBackLink", {}, {}, screen, {}});
    }
};

// An app on a manual clock with a device profile's stage and metrics (base width,
// scale, cut-out inset, phone or tablet), the services the header bars use, the bars
// registered and recording actions. show() puts a bar for a preset on a screen the
// way the screen factory does: scaled to 400 x stageScale pixels at the top.
struct HeaderBarApp {
    static FakePlatformOptions optionsFor(const QString& profile)
    {
        FakePlatformOptions o;
        o.profile = *DeviceProfiles::byName(profile);
        return o;
    }

    explicit HeaderBarApp(const QString& profileName = QStringLiteral("android-phone"))
        : profile(*DeviceProfiles::byName(profileName)), m(optionsFor(profileName))
    {
        Initialize& app = *m.app;
        Stg& stg = app.need<Stg>();
        const bool tablet = profileName.endsWith(QLatin1String("tablet"));
        stg.baseW = tablet ? 700 : 400;
        stg.stageScale = stg.stageW / stg.baseW;
        stg.stagePixel = stg.stageScale;
        stg.stageWs = stg.baseW;
        stg.stageHs = stg.stageH / stg.stageScale;
        dev = &app.create<Dev>();
        dev->devSuffix = tablet ? QStringLiteral("_T") : QStringLiteral("_P");
        dev->deviceTopCorrection = unsigned(profile.cutoutTopPx);
        datas = &app.create<Datas>();
        app.create<Effects>();
        app.create<Sharing>();
        messages = &app.create<Messages>();
        messages->init();
        HeaderBars::registerViews(*m.factory, app);
        actions = &app.adopt<HeaderBarActions>(std::make_shared<RecordingHeaderBarActions>());
        m.params(R"({"default_indent":"10","default_icons_folder":"icons","hb_submenu_stop_time":"4"})");
        m.language(R"({"FAVORITE_ADDED":"Aggiunto ai preferiti","FAVORITE_REMOVED":"Rimosso dai preferiti",
                       "FAVORITE_PRESENT":"Già nei preferiti","SETTINGS_HB_TITLE":"Le mie impostazioni"})");
    }

    Initialize& app() { return *m.app; }
    Stg& stg() { return m.app->need<Stg>(); }
    double scale() { return stg().stageScale; }
    double inset() { return dev->deviceTopCorrection / scale(); } // T in base units

    static Record record(const char* json)
    {
        return Record(QJsonDocument::fromJson(QByteArray(json)).object());
    }

    // A screen with the bar of the preset, on the stage; the next frame lays it out.
    template <class Bar = HeaderBar>
    std::shared_ptr<Bar> show(const char* presetJson, const char* datasJson = "{}")
    {
        if (screen)
            screen->removeFromParent();
        screen = std::make_shared<ScreenContainer>(QStringLiteral("1-screen"));
        presets = record(presetJson);
        datas_ = record(datasJson);
        screen->presets = presets;
        screen->datas = datas_;
        screen->caller = caller;
        NodePtr view = HeaderBarView::create(app(), presets);
        auto bar = std::dynamic_pointer_cast<HeaderBar>(view);
        EXPECT_TRUE(bar);
        if (!bar)
            return nullptr;
        ScreenBound::bind(*bar, screen);
        // As the screen factory does: proportionally to 400 x stageScale pixels.
        app().need<Ui>().resizeObj(*bar, 0, 0, 400 * scale());
        measuredHeight = bar->height();
        screen->headerBar = view;
        screen->addChild(bar);
        m.stage->addChild(screen);
        m.clock.advance(17);
        return std::dynamic_pointer_cast<Bar>(view);
    }

    // A click on a child of the bar, as a real tap or the back key would give.
    static void tap(const NodePtr& bar, const QString& path)
    {
        const NodePtr area = bar ? bar->find(path) : nullptr;
        ASSERT_TRUE(area) << path.toStdString();
        area->dispatch(PointerEvents::Click);
    }
    // A real tap at a point of the bar's row in base units, through the stage.
    void touch(double x, double y)
    {
        const QPointF p(x * scale(), y * scale());
        const qint64 t = m.clock.nowMs();
        m.stage->touchBegin(1, p, t);
        m.stage->touchEnd(1, p, t + 60);
    }

    // Runs the clock; image answers and tweens land.
    void run(qint64 ms) { m.clock.advance(ms); }

    QImage render()
    {
        m.stage->prepareFrame();
        Renderer renderer;
        return renderer.renderStage(*m.stage);
    }
    // The colour at a point in base units of the bar's row (device pixels = units x scale).
    static QColor at(const QImage& image, double scale, double x, double y)
    {
        return image.pixelColor(int(x * scale), int(y * scale));
    }
    // A screenshot for a look by eye when SELVOR_SHOTS names a folder.
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("SELVOR_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        render().save(dir + "/" + name + ".png");
    }

    int taps() const { return int(m.fakes.haptics->played().size()); }
    RecordingHeaderBarActions& recorded() { return static_cast<RecordingHeaderBarActions&>(*actions); }

    DeviceProfile profile;
    MessagingApp m;
    Dev* dev = nullptr;
    Datas* datas = nullptr;
    Messages* messages = nullptr;
    HeaderBarActions* actions = nullptr;
    ScreenPtr screen;
    std::weak_ptr<Node> caller;
    Record presets;
    Record datas_;
    double measuredHeight = 0;
};

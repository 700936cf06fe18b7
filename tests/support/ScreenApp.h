#pragma once

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Contents.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Geo.h"
#include "Startup/Loaders.h"
#include "Startup/Messages.h"
#include "Startup/Permissions.h"
#include "Startup/Router.h"
#include "Startup/Scan.h"
#include "Startup/ScreenNavigation.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "driver/Trace.h"
#include "Startup/Ui.h"
#include "display/Fonts.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/Templates.h"
#include "display/ViewFactory.h"
#include "platform/Platform.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "views/CoreViews.h"
#include "views/MessagesViews.h"
#include "views/headerbars/HeaderBarViews.h"
#include "views/elements/ElementViews.h"
#include "views/items/ItemViews.h"
#include "views/user/UserViews.h"
#include "support/ChainApp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// A fresh app with the screen engine, on a manual clock (a ChainApp that never runs
// the start-up chain): the fake platform, the stage and metrics of the device profile, stored settings with consent given, a small
// configuration (the test adds to it), the no-connection overlay, the page preloader,
// user data, analytics, the application service (its user check answered), fonts,
// templates and the view factory, and a trace kept in memory. Nothing is on the
// stage until the test opens the home screen.
//
//   ScreenApp t;
//   t.answerScreen("home", R"([{"id":"1","type":"1"}])");
//   t.openHome();                                   // entered, body asked for and answered
//   t.open(ScreenApp::target("Offerte", "screen", "20"));
//   t.settle();                                     // tweens and answers run
//   ScreenPtr top = t.screens->current();
struct ScreenApp : ChainApp {
    // Presets of the fixture: "1" the default (slides in from the right, 0.4 s; out to
    // the right, 0.3 s; cached), "10" the home screen (main bar), "5" alerts.
    static constexpr const char* kPresets = R"({
        "1": {"id": "1", "name": "default", "headerbar_type": "default", "transition_in": "rl",
              "transition_out": "lr", "transition_time_in": "0.4", "transition_time_out": "0.3",
              "transition_in_fx": "Quad", "transition_in_ease": "easeOut", "transition_out_fx": "Quad",
              "transition_out_ease": "easeIn", "recreate_screen": "0", "background_color": "#F4F5F7",
              "background_opacity": "1", "page_scroller": "vertical", "headerbar_edge_shadow_width": "4",
              "headerbar_edge_shadow_alpha": "0.3"},
        "10": {"id": "10", "name": "home", "headerbar_type": "main", "transition_in": "fade",
               "transition_time_in": "0.3", "recreate_screen": "0", "background_color": "#FFFFFF",
               "page_scroller": "vertical"},
        "5": {"id": "5", "name": "alert", "headerbar_type": "close", "transition_in": "bt",
              "transition_out": "tb", "transition_time_in": "0.3", "transition_time_out": "0.3",
              "recreate_screen": "1", "background_color": "#FFFFFF"}})";
    static constexpr const char* kParams = R"({
        "default_preset": "1", "alert_preset": "5", "tutorial_preset": "1", "screen_cache": "5",
        "edge_shadow_width": "6", "page_preloader_problems_showtime": "8", "catid": "0", "update_catid": "0",
        "users_enabled": "1", "android_app_version": "4.0.105", "noconn_title": "Nessuna rete",
        "scrollbar_thickness": "4", "scrollbar_corner_radius": "3", "scrollbar_side_margin": "3"})";

    explicit ScreenApp(const FakePlatformOptions& options = {}) : ChainApp(options)
    {
        stg = &app->adopt<Stg>(std::make_shared<Stg>(app->config()));
        stg->setUp(stage->stageWidth(), stage->stageHeight());
        dev = &app->adopt<Dev>(std::make_shared<Dev>(app->config(), *stg));
        dev->setUp(DeviceFacts::from(*app->platform().device));
        defaults = &app->adopt<Defaults>(
            std::make_shared<Defaults>(*app->platform().store, *app->platform().secrets, app->helper()));
        defaults->restore();
        defaults->firstLaunch = defaults->update = false;
        defaults->gdprEnabled = true;
        defaults->gdprStatus = QStringLiteral("accepted");
        defaults->usergroups = QStringLiteral("1,9");

        conf = &app->adopt<Conf>(std::make_shared<Conf>());
        conf->confLoaded = true;
        conf->Params = Record(json(kParams));
        conf->Presets = PresetTable(Record(json(kPresets)));
        conf->HomeScreenParams = Record(json(R"({"name": "Home||Selvor", "preset": "10"})"));

        auto& fonts = app->adopt<Fonts>(std::make_shared<Fonts>());
        fonts.registerFrom();
        auto& templates = app->adopt<TemplateRegistry>(std::make_shared<TemplateRegistry>());
        templates.loadFolder();
        factory = &app->adopt<ViewFactory>(std::make_shared<ViewFactory>(fonts, templates));
        registerCoreViews(*factory);
        registerMessagesViews(*factory, *app);
        HeaderBars::registerViews(*factory, *app);
        registerElementViews(*factory, *app);
        registerItemViews(*factory, *app);
        registerUserViews(*factory, *app);
        app->create<Loaders>();
        app->create<Ui>();

        conn = &app->create<Conn>();
        conn->init();
        messages = &app->create<Messages>();
        messages->init();
        datas = &app->create<Datas>();
        stats = &app->create<Stats>();
        app->create<Permissions>();
        app->create<Geo>();
        app->create<Scan>();
        http().onView(QStringLiteral("user"), QStringLiteral("check"),
                      FakeAnswer::json(demo("views/logged-in/user.check.json")));
        http().onView(QStringLiteral("notifications"), FakeAnswer::json(QByteArray("{}")));
        application = &app->create<App>();
        installScreenEngine(*app);
        screens = &app->need<Screens>();
        router = &app->need<Router>();
        contents = &app->need<Contents>();
        clock.advance(1); // the user check
        http().clearRecord();
    }

    static QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
    // The options of a device profile by its name ("ios-tablet").
    static FakePlatformOptions device(const char* name)
    {
        FakePlatformOptions o;
        o.profile = *DeviceProfiles::byName(QLatin1String(name));
        return o;
    }
    // A node holding a transparent w x h rectangle (a body of that size, say).
    static NodePtr box(double w, double h)
    {
        auto n = Node::create();
        n->graphics().beginFill(Qt::black, 0);
        n->graphics().drawRect(0, 0, w, h);
        n->graphics().endFill();
        return n;
    }

    // Keys of a preset changed or added.
    void preset(const QString& id, const char* keys)
    {
        Record p = conf->Presets.record(id);
        const QJsonObject o = json(keys);
        for (auto it = o.begin(); it != o.end(); ++it)
            p.set(it.key(), it.value());
        conf->Presets.set(id, p.json());
    }
    void params(const char* keys)
    {
        const QJsonObject o = json(keys);
        for (auto it = o.begin(); it != o.end(); ++it)
            conf->Params.set(it.key(), it.value());
    }

    // The server's answer to the screen contents request of that id ("home" for the
    // home screen's task): {"elements": elements}.
    void answerScreen(const QString& idOrHome, const char* elements = "[]", qint64 delayMs = 20)
    {
        const QByteArray body = QByteArray("{\"elements\":") + elements + "}";
        const bool home = idOrHome == QLatin1String("home");
        http().on(
            [idOrHome, home](const HttpRequest& r) {
                return r.var(QStringLiteral("view")) == QLatin1String("screen") &&
                       (home ? r.var(QStringLiteral("task")) == QLatin1String("home")
                             : r.var(QStringLiteral("id")) == idOrHome);
            },
            FakeAnswer::json(body).late(delayMs));
    }

    // A ScreenArguments record as a link builds it.
    static ScreenArguments target(const QString& name, const QString& targetView, const QString& targetViewId = {},
                                  const QString& preset = {})
    {
        ScreenArguments a;
        a.screen.set(QStringLiteral("name"), name);
        a.screen.set(QStringLiteral("targetView"), targetView);
        if (!targetViewId.isEmpty())
            a.screen.set(QStringLiteral("targetViewId"), targetViewId);
        if (!preset.isEmpty())
            a.screen.set(QStringLiteral("preset"), preset);
        return a;
    }

    // The home screen as the start-up asks for it, run until it has entered and its
    // answer has come.
    void openHome(qint64 settleMs = 1000)
    {
        ScreenArguments home;
        home.screen = Record(json(R"({"name": "Home||Selvor", "screenTitle": "Home", "preset": "10",
                                      "targetView": "screen", "task": "home"})"));
        screens->getScreen(home, stage.get(), true);
        settle(settleMs);
    }
    void open(const ScreenArguments& args, const NodePtr& caller = {})
    {
        screens->getScreen(args, stage.get(), false, false, caller);
    }
    // Runs the clock: frames (first-shown), tweens, answers, delayed calls.
    void settle(qint64 ms = 1000)
    {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            stage->prepareFrame();
        }
    }
    void backKey() { fakes.appState->raise(AppState::BackKey); }
    // A tap (touch and click) at the centre of a node.
    void tap(const NodePtr& node)
    {
        const QRectF r = node->boundsIn(nullptr);
        const QPointF p = r.center();
        stage->touchBegin(1, p, clock.nowMs());
        clock.advance(40);
        stage->touchEnd(1, p, clock.nowMs());
    }

    // The "screen" lines of the trace: "change name" each.
    QStringList screenLines(const QString& change = {}) const
    {
        QStringList out;
        for (const QJsonObject& l : trace->lines())
            if (l.value(QStringLiteral("kind")).toString() == QLatin1String("screen") &&
                (change.isEmpty() || l.value(QStringLiteral("change")).toString() == change))
                out << l.value(QStringLiteral("change")).toString() + QLatin1Char(' ') +
                           l.value(QStringLiteral("name")).toString();
        return out;
    }

    Stg* stg = nullptr;
    Dev* dev = nullptr;
    Defaults* defaults = nullptr;
    Conf* conf = nullptr;
    ViewFactory* factory = nullptr;
    Conn* conn = nullptr;
    Messages* messages = nullptr;
    Datas* datas = nullptr;
    Stats* stats = nullptr;
    App* application = nullptr;
    Screens* screens = nullptr;
    Router* router = nullptr;
    Contents* contents = nullptr;
};

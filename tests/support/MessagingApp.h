#pragma once

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Loaders.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "runtime/Clock.h"
#include "display/Fonts.h"
#include "platform/Platform.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"
#include "display/Templates.h"
#include "display/ViewFactory.h"
#include "views/CoreViews.h"
#include "views/MessagesViews.h"
#include "support/FakeNavigation.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// A fresh app instance on a manual clock with the fake platform, a stage of the
// profile's size, stage metrics, stored settings, a configuration the test fills
// and the recording navigation, the embedded fonts, the packaged templates with the
// view factory, image loading and colours: what the message and connectivity
// services read.
struct MessagingApp {
    explicit MessagingApp(const FakePlatformOptions& options = {})
        : clock(0), scheduler(clock), fakes(makeFakePlatform(scheduler, options))
    {
        app = std::make_unique<Initialize>(std::move(fakes.platform), scheduler);
        app->config().OPERATING_SYSTEM = QStringLiteral("Android");
        stage = Stage::create(scheduler, options.profile.sizePx());
        app->adopt<Stage>(stage);
        auto& stg = app->adopt<Stg>(std::make_shared<Stg>(app->config()));
        stg.setUp(stage->stageWidth(), stage->stageHeight());
        stg.baseW = 400;
        stg.stageScale = stg.stageW / stg.baseW;
        stg.stagePixel = stg.stageScale;
        stg.stageWs = stg.baseW;
        stg.stageHs = stg.stageH / stg.stageScale;
        defaults = &app->adopt<Defaults>(std::make_shared<Defaults>(*app->platform().store, *app->platform().secrets,
                                                                   app->helper()));
        conf = &app->adopt<Conf>(std::make_shared<Conf>());
        nav = &app->adopt<NavigationPort>(std::make_shared<FakeNavigation>());
        auto& fonts = app->adopt<Fonts>(std::make_shared<Fonts>());
        fonts.registerFrom();
        auto& templates = app->adopt<TemplateRegistry>(std::make_shared<TemplateRegistry>());
        templateErrors = templates.loadFolder();
        factory = &app->adopt<ViewFactory>(std::make_shared<ViewFactory>(fonts, templates));
        registerCoreViews(*factory);
        registerMessagesViews(*factory, *app);
        app->create<Loaders>();
        app->create<Ui>();
    }

    // Sets parameters from a JSON object text.
    void params(const char* json)
    {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(json)).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            conf->Params.set(it.key(), it.value());
    }
    void language(const char* json)
    {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray(json)).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            conf->Language.set(it.key(), it.value());
    }
    FakeNavigation& navigation() { return static_cast<FakeNavigation&>(*nav); }

    ManualClock clock;
    Scheduler scheduler;
    FakePlatform fakes; // its platform is moved into the app; the typed pointers stay valid
    std::unique_ptr<Initialize> app;
    std::shared_ptr<Stage> stage;
    Defaults* defaults = nullptr;
    Conf* conf = nullptr;
    NavigationPort* nav = nullptr;
    ViewFactory* factory = nullptr;
    QStringList templateErrors;
};

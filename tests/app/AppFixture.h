#pragma once

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Messages.h"
#include "Startup/Dev.h"
#include "Startup/Stg.h"
#include "runtime/Clock.h"
#include "platform/Platform.h"
#include "runtime/Scheduler.h"
#include "platform/SettingsStore.h"
#include "display/Stage.h"
#include "support/FakeNavigation.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// A fresh app on a manual clock: fake platform, restored settings, a loaded
// configuration, the stage, a recording navigation and the user data service.
struct AppFixture {
    static QByteArray configAnswer()
    {
        return R"({"users": {"public_usergroup": "1", "guest_usergroup": "9"},
                   "params": {"splash_button_label": "La mia carta", "users_enabled": "1"},
                   "home": {"name": "Home||Benvenuti", "preset": "10"},
                   "presets": {"10": {"id": "10", "name": "home"}}})";
    }
    static QByteArray languageAnswer()
    {
        return R"({"OK": "OK", "CANCEL": "Annulla",
                   "FAVORITE_ADDED": "Aggiunto ai preferiti", "FAVORITE_PRESENT": "Già nei preferiti",
                   "FAVORITE_REMOVED": "Rimosso dai preferiti",
                   "USER_LOGGED_MESSAGE": "Benvenuto", "USER_ALREADY_LOGGED_IN_MESSAGE": "Sei già dentro",
                   "USER_LOGGED_OUT_MESSAGE": "Arrivederci"})";
    }

    // `seed` runs on the fresh store before the settings are restored.
    // With `dataDir` the settings live in that folder's file (and fake.store is null).
    explicit AppFixture(const std::function<void(MemoryKeyValueStore&, MemorySecureStore&)>& seed = {},
                        const FakePlatformOptions& options = {}, const QString& dataDir = {})
        : fake(withDataDir(makeFakePlatform(scheduler, options), dataDir)),
          app(std::move(fake.platform), scheduler, loopbackConfig())
    {
        if (seed && fake.store)
            seed(*fake.store, *fake.secrets);
        auto& p = app.platform();
        defaults = &app.adopt(std::make_shared<Defaults>(*p.store, *p.secrets, app.helper()));
        defaults->restore();
        stg = &app.adopt(std::make_shared<Stg>(app.config()));
        stg->setUp(400, 800);
        stg->baseW = 400;
        // The device step with its state events; its registration is not part of the tests.
        dev = &app.create<Dev>();
        dev->init();
        clock.advance(1);
        fake.http->clearRecord();
        conf = &app.adopt(std::make_shared<Conf>());
        QString why;
        conf->apply(configAnswer(), languageAnswer(), QByteArray(), 0, *defaults, &why);
        stage = &app.adopt(Stage::create(scheduler, QSize(400, 800)));
        nav = &app.adopt<NavigationPort>(std::make_shared<FakeNavigation>());
        messages = &app.create<Messages>();
        datas = &app.create<Datas>();
    }

    static FakePlatform withDataDir(FakePlatform f, const QString& dataDir)
    {
        if (!dataDir.isEmpty()) {
            f.platform.store = std::make_unique<SettingsStore>(dataDir);
            f.store = nullptr;
        }
        return f;
    }

    static AppConfig loopbackConfig()
    {
        AppConfig c;
        c.DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8080/");
        return c;
    }

    FakeNavigation& navigation() { return static_cast<FakeNavigation&>(*nav); }
    // Runs everything due within the next `ms` (answers, tweens, retries).
    void advance(qint64 ms = 1) { clock.advance(ms); }
    QStringList toasts() const { return fake.toasts->texts(); }
    // The stored JSON map under a key ({} when missing or unreadable).
    QJsonObject storedMap(const QString& key) const
    {
        return QJsonDocument::fromJson(fake.store->string(key).value_or(QString()).toUtf8()).object();
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    FakePlatform fake;
    Initialize app;
    Defaults* defaults = nullptr;
    Stg* stg = nullptr;
    Dev* dev = nullptr;
    Conf* conf = nullptr;
    Stage* stage = nullptr;
    NavigationPort* nav = nullptr;
    Messages* messages = nullptr;
    Datas* datas = nullptr;
};

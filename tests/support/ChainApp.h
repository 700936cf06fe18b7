#pragma once

#include "Initialize.h"
#include "driver/Trace.h"
#include "runtime/Clock.h"
#include "platform/Platform.h"
#include "runtime/Scheduler.h"
#include "display/Stage.h"

#include <QFile>
#include <QJsonObject>
#include <QStringList>

#include <memory>

// A fresh app instance ready to run its start-up chain on a manual clock: the fake
// platform, a stage of the profile's size, a trace kept in memory, and the server's
// start-up answers (device, configuration, language, style sheet, user check) from demo/content
// unless the test puts its own on top.
struct ChainApp {
    explicit ChainApp(const FakePlatformOptions& options = {})
        : clock(0), scheduler(clock), fakes(makeFakePlatform(scheduler, options))
    {
        AppConfig config;
        config.DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8123/");
        app = std::make_unique<Initialize>(std::move(fakes.platform), scheduler, config);
        stage = Stage::create(scheduler, options.profile.sizePx());
        app->adopt<Stage>(stage);
        trace = &app->create<Trace>();
        trace->keepLines(true);
        trace->attach();
        http().onView(QStringLiteral("device"), FakeAnswer::json(demo("views/device.json")).late(40));
        http().onView(QStringLiteral("config"), FakeAnswer::json(demo("views/config.json")).late(30));
        http().onView(QStringLiteral("language"), FakeAnswer::json(demo("views/language.json")).late(20));
        http().onView(QStringLiteral("user"), QStringLiteral("check"),
                      FakeAnswer::json(demo("views/user.check.json")).late(25));
        http().onPath(QStringLiteral("app_text.css"),
                      FakeAnswer::text(demo("components/com_vennot/assets/css/app_text.css")).late(10));
    }

    static QByteArray demo(const QString& path)
    {
        QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/") + path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    FakeHttpTransport& http() { return *fakes.http; }

    // Names of the events on the root and the stage so far, in order, those of the
    // display tree's own lifecycle left out.
    QStringList events() const
    {
        QStringList out;
        for (const QJsonObject& l : trace->lines())
            if (l.value(QStringLiteral("kind")).toString() == QLatin1String("event")) {
                const QString name = l.value(QStringLiteral("name")).toString();
                if (name != QLatin1String("addedToStage") && name != QLatin1String("firstShown") &&
                    name != QLatin1String("removedFromStage"))
                    out << name;
            }
        return out;
    }
    // The events of the start-up chain: events() without the network and permission
    // checks of the screens opened once the user is checked (each checks before it enters).
    QStringList chainEvents() const
    {
        QStringList out;
        bool screensOpen = false;
        for (const QString& e : events()) {
            if (screensOpen && (e == QLatin1String("Conn_Available") || e == QLatin1String("Conn_Unavailable") ||
                                e == QLatin1String("permissionsCheched")))
                continue;
            screensOpen = screensOpen || e == QLatin1String("userChecked");
            out << e;
        }
        return out;
    }
    // The app clock time of the first event of that name; -1 when none came.
    qint64 timeOf(const QString& event) const
    {
        for (const QJsonObject& l : trace->lines())
            if (l.value(QStringLiteral("kind")).toString() == QLatin1String("event") &&
                l.value(QStringLiteral("name")).toString() == event)
                return qint64(l.value(QStringLiteral("t")).toDouble());
        return -1;
    }
    int count(const QString& event) const { return int(events().count(event)); }

    ManualClock clock;
    Scheduler scheduler;
    FakePlatform fakes; // its platform is moved into the app; the typed pointers stay valid
    std::unique_ptr<Initialize> app;
    std::shared_ptr<Stage> stage;
    Trace* trace = nullptr;
};

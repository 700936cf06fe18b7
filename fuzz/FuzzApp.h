#pragma once

#include "FuzzSupport.h"

#include "Initialize.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "Startup/ScreenArguments.h"
#include "display/Stage.h"
#include "platform/FakeHttp.h"
#include "platform/Platform.h"
#include "platform/Scanner.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <functional>
#include <memory>

// The whole app on the fake platform and a manual clock, started once with the demo's
// start-up answers and its home screen, for targets that feed an answer to the screen
// engine and the views as the running app gets it. Each input opens what it feeds,
// runs the clock, and goes back home; nothing of it stays. A target that includes this
// starts the app before its first input (LLVMFuzzerInitialize below).
namespace Fuzz {

class App {
public:
    static App& instance()
    {
        static App* app = new App; // never destroyed, as the application
        return *app;
    }

    Initialize& app() { return *app_; }
    FakePlatform& fakes() { return fakes_; }
    FakeHttpTransport& http() { return *fakes_.http; }
    NavigationPort& navigation() { return app_->need<NavigationPort>(); }

    // The standing answers, and on top the input as the answer to what `match` picks.
    void answer(FakeHttpTransport::Matcher match, const QByteArray& body)
    {
        resetAnswers();
        http().on(std::move(match), FakeAnswer::text(body).late(20));
    }
    static FakeHttpTransport::Matcher view(const QString& name)
    {
        return [name](const HttpRequest& r) { return r.var(QStringLiteral("view")) == name; };
    }

    // The input as the answer to what `match` picks, for a screen opened as a link
    // opens it, built anew; then the clock runs and the app goes home.
    void feed(FakeHttpTransport::Matcher match, const QByteArray& body, const QString& targetView, const QString& id,
              const QString& preset, const Record& presetOverride = {}, qint64 ms = 1500)
    {
        answer(std::move(match), body);
        open(targetView, id, preset, presetOverride);
        run(ms);
        home();
    }

    // A screen opened as a link opens it, built anew.
    void open(const QString& targetView, const QString& id, const QString& preset, const Record& presetOverride = {})
    {
        ScreenArguments args;
        args.screen.set(QStringLiteral("name"), QStringLiteral("Fuzz||Selvor"));
        args.screen.set(QStringLiteral("targetView"), targetView);
        args.screen.set(QStringLiteral("targetViewId"), id);
        args.screen.set(QStringLiteral("preset"), preset);
        args.preset_override = presetOverride;
        navigation().getScreen(args, false, true);
    }

    // Frames (first shown, lay-outs), tweens, answers and delayed calls for that long.
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 32) {
            clock_.advance(32);
            stage_->prepareFrame();
        }
    }

    // Back on the home screen with nothing above it, nothing waiting.
    void home()
    {
        navigation().backToMain(true, false);
        run(1000);
        if (Messages* messages = app_->get<Messages>())
            messages->alertActive = false; // an alert the input raised is gone with its screen
        http().clearRecord();
    }

    // Only the standing answers: the demo's start-up answers, a small home screen, the
    // demo's offers screen ("27", with slideshows) and a notification.
    void resetAnswers()
    {
        FakeHttpTransport& h = http();
        h.clearRules();
        h.onView(QStringLiteral("device"), FakeAnswer::json(demo(QStringLiteral("views/device.json"))));
        h.onView(QStringLiteral("config"), FakeAnswer::json(demo(QStringLiteral("views/config.json"))));
        h.onView(QStringLiteral("language"), FakeAnswer::json(demo(QStringLiteral("views/language.json"))));
        // A logged-in user who gave consent: no question stands over the screens.
        h.onView(QStringLiteral("user"), QStringLiteral("check"),
                 FakeAnswer::json(demo(QStringLiteral("views/logged-in/user.check.json"))));
        h.onView(QStringLiteral("notification"), FakeAnswer::json(demo(QStringLiteral("views/notification.123.json"))));
        h.onView(QStringLiteral("screen"), QStringLiteral("home"),
                 FakeAnswer::json(R"({"elements":[{"id":"1","type":"1","link_params":{"layout":"LinkRow",
                                    "title":"Offerte"},"navigation_params":{"targetView":"none"}}]})"));
        h.onVars({{QStringLiteral("view"), QStringLiteral("screen")}, {QStringLiteral("id"), QStringLiteral("27")}},
                 FakeAnswer::json(demo(QStringLiteral("views/screen.27.json"))));
        h.onPath(QStringLiteral("app_text.css"),
                 FakeAnswer::text(demo(QStringLiteral("components/com_vennot/assets/css/app_text.css"))));
    }

private:
    App() : clock_(0), scheduler_(clock_), fakes_(makeFakePlatform(scheduler_))
    {
        startApplication();
        AppConfig config;
        config.DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8123/");
        app_ = std::make_unique<Initialize>(std::move(fakes_.platform), scheduler_, config);
        stage_ = Stage::create(scheduler_, fakes_.device->profile().sizePx());
        app_->adopt<Stage>(stage_);
        fakes_.scanner->setAuthorisation(Scanner::Authorisation::Authorised);
        fakes_.store->setString(QStringLiteral("version"), QStringLiteral("4.0.105"));
        fakes_.store->setBool(QStringLiteral("installed"), true);
        resetAnswers();
        app_->start();
        run(8000);
        home();
    }

    // A demo answer, read once.
    QByteArray demo(const QString& path)
    {
        auto it = demoFiles_.find(path);
        if (it == demoFiles_.end()) {
            QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/") + path);
            it = demoFiles_.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return *it;
    }

    ManualClock clock_;
    Scheduler scheduler_;
    FakePlatform fakes_; // its platform is moved into the app; the typed pointers stay valid
    std::unique_ptr<Initialize> app_;
    std::shared_ptr<Stage> stage_;
    QHash<QString, QByteArray> demoFiles_;
};

// The first byte of an input picks one of `names`; the rest is the input.
inline QString pick(QByteArray& input, const QStringList& names)
{
    if (input.isEmpty())
        return names.value(0);
    const QString name = names.value(static_cast<unsigned char>(input.at(0)) % names.size());
    input.remove(0, 1);
    return name;
}

} // namespace Fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::App::instance();
    return 0;
}

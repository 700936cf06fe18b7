#include "Startup/Conn.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPlaceholder.h"

#include "support/MessagingApp.h"

#include "display/Renderer.h"
#include "display/TextField.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <gtest/gtest.h>

// Phone screens of the message services with the demo configuration, written as
// demo-screenshots/messages-*.png in the build folder: the no-connection overlay,
// an alert with two options under a toast, the page preloader with its problem row.
namespace {

// Toasts drawn on the stage from the "Toast" template, as a window shows them.
class StageToasts final : public SystemToasts {
public:
    StageToasts(Stage& stage, ViewFactory& factory, double scale) : stage_(stage), factory_(factory), scale_(scale) {}
    void showToast(const QString& text, int) override
    {
        auto toast = factory_.create("Toast");
        ASSERT_TRUE(toast);
        std::dynamic_pointer_cast<TextField>(toast->child("messageTF"))->setText(text);
        toast->setScale(scale_);
        toast->setPosition(stage_.stageWidth() / 2.0, stage_.stageHeight() - 48 * scale_);
        stage_.addChild(toast);
    }

private:
    Stage& stage_;
    ViewFactory& factory_;
    double scale_;
};

struct MessagesDemoTest : ::testing::Test {
    MessagingApp t;
    NavigationPlaceholder* nav = nullptr;

    void SetUp() override
    {
        const auto read = [](const char* path) {
            QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/views/") + path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return QJsonDocument::fromJson(f.readAll()).object();
        };
        t.conf->Params = Record(read("config.json").value("params").toObject());
        t.conf->Language = Record(read("language.json"));
        t.conf->Params.set("android_app_version", "4.1.0"); // the store has a newer version
        t.fakes.images->add(QUrl(Messages::PRELOADER_BACKGROUND),
                            QImage(":/assets/preloader/preloader_background.png"));
        nav = &static_cast<NavigationPlaceholder&>(
            t.app->adopt<NavigationPort>(std::make_shared<NavigationPlaceholder>(*t.app)));
        t.nav = nav;
    }
    void shoot(const char* name)
    {
        t.stage->prepareFrame();
        Renderer renderer;
        const QImage shot = renderer.renderStage(*t.stage);
        QDir().mkpath(QStringLiteral(SELVOR_BINARY_DIR "/demo-screenshots"));
        EXPECT_TRUE(shot.save(QStringLiteral(SELVOR_BINARY_DIR "/demo-screenshots/") + name + ".png"));
    }
};

TEST_F(MessagesDemoTest, OverlayAlertToastAndPreloader)
{
    Conn& conn = t.app->create<Conn>();
    conn.init();
    Messages& messages = t.app->create<Messages>();
    messages.init();

    ScreenArguments home;
    home.screen.set("name", "Home");
    nav->getScreen(home, true);
    t.clock.advance(0); // entered: the configured overlay texts, the update prompt
    ASSERT_TRUE(nav->alertScreen());

    StageToasts toasts(*t.stage, *t.factory, t.app->need<Stg>().stageScale);
    toasts.showToast(t.conf->Language.str("FAVORITE_ADDED"), 2);
    shoot("messages-alert");
    t.stage->removeChild(t.stage->childAt(t.stage->numChildren() - 1)); // the toast
    nav->exitCurrentScreen();

    messages.showPreloader();
    t.clock.advance(t.conf->Params.integer("page_preloader_problems_showtime") * 1000 + 100);
    EXPECT_DOUBLE_EQ(messages.button->x(), 0);
    shoot("messages-preloader");
    messages.removePreloader();

    t.fakes.reachability->setReachable(false);
    conn.checkConn();
    t.clock.advance(300);
    shoot("messages-overlay");
}

} // namespace

#include "Startup/Conn.h"
#include "Startup/Messages.h"

#include "support/ScreenApp.h"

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
    ScreenApp t;

    void SetUp() override
    {
        const auto read = [](const char* path) {
            QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/views/") + path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return QJsonDocument::fromJson(f.readAll()).object();
        };
        const QJsonObject config = read("config.json");
        t.conf->Params = Record(config.value("params").toObject());
        t.conf->Presets = PresetTable(Record(config.value("presets").toObject()));
        t.conf->Language = Record(read("language.json"));
        t.conf->Params.set("android_app_version", "4.1.0"); // the store has a newer version
        t.conf->Params.set("catid", "0");
        t.fakes.images->add(QUrl(Messages::PRELOADER_BACKGROUND),
                            QImage(":/assets/preloader/preloader_background.png"));
        // The preloader and the overlay again, with the demo configuration.
        t.app->remove<Messages>();
        t.messages = &t.app->create<Messages>();
        t.messages->init();
        t.conn->updateNoConnContents();
        t.answerScreen("home");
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
    t.openHome(); // entered: the configured overlay texts, the update prompt
    const ScreenPtr alert = t.screens->current();
    ASSERT_TRUE(alert && alert->actionVar == "isAlert");

    StageToasts toasts(*t.stage, *t.factory, t.stg->stageScale);
    toasts.showToast(t.conf->Language.str("FAVORITE_ADDED"), 2);
    shoot("messages-alert");
    t.stage->removeChild(t.stage->childAt(t.stage->numChildren() - 1)); // the toast
    t.screens->screenExit();
    t.settle();

    t.messages->showPreloader();
    t.clock.advance(t.conf->Params.integer("page_preloader_problems_showtime") * 1000 + 100);
    EXPECT_DOUBLE_EQ(t.messages->button->x(), 0);
    shoot("messages-preloader");
    t.messages->removePreloader();

    t.fakes.reachability->setReachable(false);
    t.conn->checkConn();
    t.clock.advance(300);
    shoot("messages-overlay");
}

} // namespace

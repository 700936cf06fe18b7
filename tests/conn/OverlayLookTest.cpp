/*
 * Checks how the no-connection overlay and the page preloader are laid out, first with built-in
 * values and then with values from the configuration. Each case builds its own MessagingApp, sets
 * parameters where it needs them, and then compares texts, colours, sizes and the image requests
 * caught by the fake loader. For the preloader the parameters must be set before init(), while the
 * overlay takes new ones later through updateNoConnContents(). Two of the states can also be saved
 * as pictures, which no assertion depends on.
 */
#include "Startup/Conn.h"
#include "Startup/Messages.h"

#include "support/MessagingApp.h"

#include "display/Renderer.h"
#include "display/TextField.h"
#include "views/SplashPreloader.h"
#include "views/pagePreloaderForeground.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Null when the node found at the path is of another type, or when there is none, as the cast
// passes a null pointer through.
std::shared_ptr<TextField> field(const NodePtr& n, const QString& path)
{
    return std::dynamic_pointer_cast<TextField>(n->find(path));
}

// Screenshots for a look by eye: SELVOR_SHOTS=<dir>.
void shoot(Stage& stage, const char* name)
{
    // Unset or empty means no pictures: an ordinary run returns here and renders nothing.
    const QString dir = qEnvironmentVariable("SELVOR_SHOTS");
    if (dir.isEmpty())
        return;
    // Brings the stage up to date before it is drawn, since no window is running frames here.
    stage.prepareFrame();
    Renderer renderer;
    QDir().mkpath(dir);
    renderer.renderStage(stage).save(dir + "/" + name + ".png");
}

TEST(OverlayLook, TheFixedTextsScaledToThreeQuartersOfTheStage)
{
    MessagingApp t;
    // Stops at once with the template errors listed, rather than failing later on fields that were
    // never built.
    ASSERT_TRUE(t.templateErrors.isEmpty()) << t.templateErrors.join("\n").toStdString();
    Conn& conn = t.app->create<Conn>();
    conn.init();
    const NodePtr content = conn.content();
    ASSERT_TRUE(content);
    EXPECT_EQ(field(content, "titleTF")->text(), Conn::TITLE);
    EXPECT_EQ(field(content, "subtitleTF")->text(), Conn::MESSAGE);
    EXPECT_TRUE(field(content, "subtitleTF")->isHtml());
    // The subtitle starts no higher than the title's height, so the two texts don't overlap.
    EXPECT_GE(field(content, "subtitleTF")->y(), field(content, "titleTF")->height());
    const double w = t.stage->stageWidth();
    EXPECT_NEAR(content->width(), w * 0.75, 1.0);
    // x is the middle of the stage, not a left margin: the left edge of a centred block this wide
    // would be at w / 8.
    EXPECT_DOUBLE_EQ(content->x(), w / 2);
    t.fakes.reachability->setReachable(false);
    conn.checkConn();
    // Longer than the 200 ms slide, so the picture shows the overlay at rest.
    t.clock.advance(300);
    shoot(*t.stage, "overlay");

    // The configuration's texts when the main screen has entered; no image: imgCont goes.
    t.params(R"({"noconn_title":"Nessuna connessione","noconn_message":"<p>Riprova</p>","noconn_image":"",
                 "default_indent":"10"})");
    // Fills the content node that already exists: the pointer taken before the update sees the new
    // texts.
    conn.updateNoConnContents();
    EXPECT_EQ(field(content, "titleTF")->text(), "Nessuna connessione");
    // text() gives the words without the markup: "<p>Riprova</p>" reads back as "Riprova".
    EXPECT_EQ(field(content, "subtitleTF")->text(), "Riprova");
    EXPECT_FALSE(content->child("imgCont"));
    // Vertically y is the top edge, so it must be worked out again once the new texts and the
    // missing image have changed the height.
    EXPECT_NEAR(content->y(), (t.stage->stageHeight() - content->height()) / 2, 0.5);
}

TEST(PreloaderLook, SpinnerTintedOrConfiguredForegroundAndBackground)
{
    {
        MessagingApp t;
        // Both image parameters are empty, which selects the packaged background and the tinted
        // spinner; the message colour serves for the spinner as well as for the text.
        t.params(R"({"page_preloader_message_color":"#E30613","page_preloader_background":"",
                     "page_preloader_foreground":"","page_preloader_problems":"Troppo lento? Tocca qui",
                     "page_preloader_problems_showtime":"1"})");
        Messages& m = t.app->create<Messages>();
        m.init();
        auto spinner = std::dynamic_pointer_cast<SplashPreloader>(m.preloader);
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->tintColor(), QColor(0xE3, 0x06, 0x13));
        EXPECT_NEAR(spinner->width(), t.stage->stageWidth() / 4.0, 0.5);
        ASSERT_FALSE(t.fakes.images->requests().isEmpty());
        EXPECT_EQ(t.fakes.images->requests().first().url, QUrl(Messages::PRELOADER_BACKGROUND));
        EXPECT_EQ(t.fakes.images->requests().first().scale, ScaleMode::ProportionalOutside);
        EXPECT_FALSE(QImage(":/assets/preloader/preloader_background.png").isNull()); // packaged

        m.showPreloader();
        EXPECT_TRUE(spinner->playing());
        // The showtime parameter is in seconds: "1" brings the problem row in after 1000 ms.
        t.clock.advance(1000);
        const NodePtr row = m.button;
        EXPECT_DOUBLE_EQ(row->x(), 0);
        const auto message = field(row, "MessageTF");
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), "Troppo lento? Tocca qui");
        EXPECT_EQ(message->textColor(), 0xE30613u);
        // Both heights are in the row's own units, before its scale, so the 40 is not multiplied
        // by stageScale.
        EXPECT_NEAR(row->child("CTA_button")->height(), message->height() + 40, 0.01);
        EXPECT_NEAR(row->scaleX(), t.app->need<Stg>().stageScale, 1e-9);
        // The row's height here is the scaled one, in the stage's units.
        EXPECT_NEAR(row->y() + row->height(), t.stage->stageHeight(), 0.5) << "on the bottom edge";
        shoot(*t.stage, "preloader_problem_row");
        m.removePreloader();
        // Gives the removal time to finish; the spinner must not go on playing unseen.
        t.clock.advance(200);
        EXPECT_FALSE(spinner->playing());
    }
    {
        MessagingApp t;
        t.params(R"({"page_preloader_background":"images/preloader/bkg.png",
                     "page_preloader_foreground":"images/preloader/logo.png"})");
        Messages& m = t.app->create<Messages>();
        m.init();
        // A configured foreground takes the spinner's place and is narrower: a sixth of the stage,
        // not a quarter.
        ASSERT_TRUE(std::dynamic_pointer_cast<pagePreloaderForeground>(m.preloader));
        EXPECT_NEAR(m.preloader->width(), t.stage->stageWidth() / 6.0, 0.5);
        m.showPreloader();
        t.stage->prepareFrame(); // first shown: the foreground loads its image
        QStringList urls;
        for (const auto& r : t.fakes.images->requests())
            urls << r.url.toString();
        const QString root = t.app->config().DOMAIN_ROOT;
        // Relative paths get DOMAIN_ROOT in front. The exact list also shows that each image is
        // requested once, the background first.
        EXPECT_EQ(urls, (QStringList{root + "images/preloader/bkg.png", root + "images/preloader/logo.png"}));
    }
}

} // namespace

/*
 * Builds one tall screen with the text engine's features, renders it once, saves the picture and
 * then checks chosen pixels of it. The layout is written in units 400 wide and scaled up to the
 * 1080 pixel stage, so the checks multiply positions by the same scale. The parts are stacked from
 * top to bottom, and each starts where the measured height of the one before ends. This only works
 * if texts are set before their heights are read.
 */
#include "display/Filters.h"
#include "display/RenderCache.h"
#include "display/TextField.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

// A phone screen of the text engine's parts, checked and written as
// demo-screenshots/text-demo.png in the build folder: styled HTML, the seven faces,
// an outlined title and an image with a drop shadow.
namespace {

// Draws a sample photo: an orange to red gradient with a pale circle on it. The fill covers the
// whole image, which matters because a new QImage starts with undefined pixels.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 170, 40));
    g.setColorAt(1, QColor(200, 16, 46));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    // Both radii come from the height, so the shape stays a circle in a wide picture. At 540 by
    // 300 the centre is (378, 120) and the radius 75.
    p.drawEllipse(QPointF(w * 0.7, h * 0.4), h * 0.25, h * 0.25);
    return img;
}

struct TextDemoTest : ::testing::Test {
    TextDemoTest() { fonts.registerFrom(); }
    // Makes a text field of fixed width whose height follows its text. Wrapping keeps the given
    // width while auto-sizing fits the height, so callers can read height() after setting a text
    // and place the next part below it.
    std::shared_ptr<TextField> text(const QString& name, const TextFormat& fmt, double x, double y, double w)
    {
        auto tf = TextField::create(fonts, name);
        tf->setDefaultTextFormat(fmt);
        tf->setMultiline(true);
        tf->setWordWrap(true);
        tf->setPosition(x, y);
        tf->setWidth(w);
        tf->setAutoSize(TextAutoSize::Left);
        return tf;
    }
    Fonts fonts;
    StageFixture f{QSize(1080, 2340)};
};

TEST_F(TextDemoTest, StyledTextFacesOutlineAndShadow)
{
    f.stage->setBackground(QColor(250, 250, 252));
    f.renderer.setCacheFactory(BitmapRenderCache::factory());
    // The factor is 2.7: a layout 400 units wide fills the 1080 pixels, and text and filters are
    // drawn at that size.
    const double scale = 1080 / 400.0;
    auto content = f.stage->addChild(Node::create("contentContainer"));
    content->setScale(scale);

    // The dark blue background has little red, which lets the glow's red be told apart from it in
    // the pixel count below.
    auto header = content->addChild(StageFixture::box("header", 400, 76, QColor(9, 49, 103)));
    TextFormat titleFmt;
    titleFmt.font = "standard-bold";
    titleFmt.size = 30;
    titleFmt.color = 0xFFFFFF;
    auto title = text("TitleTF", titleFmt, 16, 18, 368);
    title->setText("Offerte Selvor");
    // The outline: a strong, tight glow beneath the glyphs.
    auto glow = GlowFilter::create();
    glow->color = QColor(200, 16, 46);
    glow->blurX = glow->blurY = 6;
    glow->strength = 6;
    title->addFilter(glow);
    header->addChild(title);

    // Styled HTML, with the rules of the element style sheet.
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(R"(
        body { color: #333333; font-family: standard-light; font-size: 15; text-align: justify; leading: 2 }
        h1 { font-family: standard-bold; font-size: 24; color: #093167; text-align: justify }
        h2 { font-family: standard-bold; font-size: 20; color: #093167 }
        a { color: #c8102e }
        a:link { text-decoration: underline }
        p { margin-bottom: 6px }
        strong { font-family: standard-bold; color: #333333; display: inline }
        em { font-style: italic; color: #093167 }
        ul, ol { font-size: 15; color: #2b6a2f; text-align: left }
        .special { font-family: special-font; font-size: 22; color: #c8102e }
    )"));
    // The format is left at its defaults, so the look comes from the style sheet. The width of 368
    // is 400 less a margin of 16 on both sides.
    auto html = text("textAfterTF", TextFormat{}, 16, 90, 368);
    // The sheet is set before the HTML, so the rules are in place when the text is first laid out.
    html->setStyleSheet(sheet);
    html->setHtmlText(
        "<h1>Frutta e verdura</h1><p>Questa settimana <strong>sconti fino al 30%</strong> su tutta la frutta di "
        "stagione, nei punti vendita e <a href=\"event:openItem_12\">nel volantino</a>. Il testo va a capo "
        "e resta giustificato.</p><h2>In offerta</h2><ul><li>Arance di Sicilia</li><li>Mele <i>Golden</i></li>"
        "<li>Carciofi romani</li></ul><div><p>Come ordinare <em>online</em>:</p><ol><li>Scegli il punto vendita</li>"
        "<li>Riempi il carrello</li><li>Ritira la spesa</li></ol></div><p class=\"special\">Buona spesa!</p>");
    content->addChild(html);

    // The seven embedded faces, each in its own face.
    double y = html->y() + html->height() + 16;
    std::vector<std::shared_ptr<TextField>> faces;
    for (const QString& face : Fonts::faceNames()) {
        TextFormat fmt;
        fmt.font = face;
        fmt.size = 20;
        fmt.color = 0x000000;
        // The fields are named tf1, tf2 and so on, counted from the fields made so far.
        auto tf = text("tf" + QString::number(faces.size() + 1), fmt, 16, y, 368);
        tf->setText(face);
        content->addChild(tf);
        auto div = StageFixture::box("rowDiv", 368, 0.5, QColor(200, 200, 200));
        div->setPosition(16, y + tf->height() + 3);
        content->addChild(div);
        // Leaves 8 units between fields, with the divider placed 3 units below the text.
        y += tf->height() + 8;
        faces.push_back(tf);
    }

    // An image with a drop shadow, as item pages show their pictures.
    auto image = Node::create("imageContainer");
    // The 540 by 300 picture is drawn into 300 by 166 units, which keeps its proportions almost
    // exactly: 1.8 against 1.81.
    image->graphics().drawBitmap(picture(540, 300), QRectF(0, 0, 300, 166));
    // An x of 50 centres the 300 wide image in the 400 wide layout.
    image->setPosition(50, y + 20);
    auto shadow = DropShadowFilter::create();
    shadow->distance = 12;
    shadow->blurX = shadow->blurY = 24;
    shadow->alpha = 0.5;
    shadow->quality = 2;
    image->addFilter(shadow);
    content->addChild(image);

    const QImage shot = f.render();
    // QImage::save() does not create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(SELVOR_BINARY_DIR "/demo-screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(SELVOR_BINARY_DIR "/demo-screenshots/text-demo.png")));

    // The outline shows red around the white title, inside the blue header.
    const QRect titleBox = QRectF(title->x() * scale, title->y() * scale, title->width() * scale,
                                  title->height() * scale).toAlignedRect();
    int red = 0;
    // QRect's bottom() and right() are the last pixels inside it, so the loops include them.
    for (int py = titleBox.top(); py <= titleBox.bottom(); ++py)
        for (int px = titleBox.left(); px <= titleBox.right(); ++px) {
            const QColor c = shot.pixelColor(px, py);
            // Adds 1 for each pixel that passes both tests. The glow's colour (200, 16, 46)
            // passes, white letters fail on blue and the header (9, 49, 103) fails on red.
            red += c.red() > 150 && c.blue() < 120;
        }
    EXPECT_GT(red, 500);
    // The shadow lies below and right of the picture, over the light background.
    const QPointF below = QPointF(image->x() + 150, image->y() + 166 + 3) * scale;
    EXPECT_LT(shot.pixelColor(below.toPoint()).lightness(), 230);
    // Takes a point 30 units to the left of the image, where the background must be exactly
    // unchanged.
    const QPointF beside = QPointF(image->x() - 30, image->y() + 80) * scale;
    EXPECT_EQ(shot.pixelColor(beside.toPoint()), QColor(250, 250, 252));
    // The faces differ.
    QSet<int> widths;
    for (const auto& tf : faces)
        widths.insert(int(tf->textWidth()));
    EXPECT_EQ(widths.size(), 7);
}

} // namespace

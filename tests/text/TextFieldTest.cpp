/*
 * Checks how a text field sizes, places, lays out and draws itself, mostly by changing a live
 * field and reading back its geometry or the pixels it paints. The fixture's field() builds a
 * styled field, the stage fixture renders it to an image, and ink() reduces that image to the
 * rectangle that differs from the background. Geometry tests need no stage, while the drawing
 * tests compare two renders or count how often a bitmap was made. For those counts the order and
 * number of render() calls is part of the test, so an added or dropped render changes the expected
 * figures.
 */
#include "display/Filters.h"
#include "display/RenderCache.h"
#include "display/TextField.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct TextFieldTest : ::testing::Test {
    // Fonts are registered before a test body runs, so field() can lay text out at once.
    TextFieldTest() { fonts.registerFrom(); }

    // The format and the auto size mode go in before the text, so the text is laid out with the
    // final style and fitted by the requested mode.
    std::shared_ptr<TextField> field(const QString& text, TextAutoSize autoSize = TextAutoSize::Left, double size = 20)
    {
        auto tf = TextField::create(fonts, "tf");
        TextFormat fmt;
        fmt.size = size;
        tf->setDefaultTextFormat(fmt);
        tf->setAutoSize(autoSize);
        tf->setText(text);
        return tf;
    }

    // Pixels that are not the background.
    static QRect ink(const QImage& img, QRgb background = qRgb(255, 255, 255))
    {
        // A default QRect is null, and uniting it with a pixel gives that pixel. An image with no
        // ink therefore returns a null rectangle, which callers test with isNull().
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Declared before the stage fixture: members are destroyed in reverse order, so the fonts
    // outlive the stage and the fields still on it.
    Fonts fonts;
    StageFixture f{QSize(400, 300)};
};

TEST_F(TextFieldTest, AutoSizeAnchorsAndTheGutter)
{
    auto plain = field("Selvor", TextAutoSize::Left);
    const double tw = plain->textWidth();
    const double th = plain->textHeight();
    EXPECT_GT(tw, 40);
    // The box is the text plus a gutter of 2 on each side, hence the 4 here and in the expected
    // values below.
    EXPECT_DOUBLE_EQ(plain->width(), tw + 4);
    EXPECT_DOUBLE_EQ(plain->height(), th + 4);

    struct Case {
        TextAutoSize mode;
        double wantX; // for a field of width 200 at x 100
    };
    // The spare width goes right of the text, to both sides, or left of it. With a text width of
    // 60 the box shrinks from 200 to 64, leaving 136: x stays 100 for Left, becomes 168 for Center
    // and 236 for Right.
    const Case cases[] = {
        {TextAutoSize::Left, 100},
        {TextAutoSize::Center, 100 + (200 - (tw + 4)) / 2},
        {TextAutoSize::Right, 100 + 200 - (tw + 4)},
    };
    for (const auto& c : cases) {
        // The field starts empty so that the 200 wide box is in place before the text arrives; the
        // anchor is taken from that box, not from an earlier fit.
        auto tf = field("", c.mode);
        tf->setX(100);
        tf->setWidth(200);
        tf->setText("Selvor");
        EXPECT_NEAR(tf->x(), c.wantX, 1e-9) << int(c.mode);
        EXPECT_DOUBLE_EQ(tf->width(), tw + 4);
        // Setting the width resizes the box and must not stretch the field, so the scale stays 1.
        EXPECT_DOUBLE_EQ(tf->scaleX(), 1);
    }

    // None keeps the box; text beyond it is cut off.
    auto fixed = field("Selvor punti vendita", TextAutoSize::None);
    fixed->setWidth(60);
    fixed->setHeight(10);
    EXPECT_DOUBLE_EQ(fixed->width(), 60);
    EXPECT_DOUBLE_EQ(fixed->height(), 10);
    // Proves the text really overflows, otherwise the cut-off checks below would pass with nothing
    // to cut.
    EXPECT_GT(fixed->textWidth(), 60);
    fixed->setPosition(10, 10);
    f.stage->addChild(fixed);
    const QRect drawn = ink(f.render());
    // The box covers x 10 to 70 and y 10 to 20. QRect::right() and bottom() name the last pixel
    // inside, so these limits leave one pixel of slack.
    EXPECT_LE(drawn.right(), 70);
    EXPECT_LE(drawn.bottom(), 20);
}

TEST_F(TextFieldTest, ScaledFieldsKeepTheirAnchorAsTheTextChanges)
{
    struct Case {
        TextAutoSize mode;
        double scale;
        double rotation;
    };
    // The scales cover growing, shrinking and mirroring. The quarter turn makes a change of width
    // move the box along the parent's y axis, which is why both coordinates are compared.
    const Case cases[] = {
        {TextAutoSize::Center, 2, 0},  {TextAutoSize::Right, 2, 0},  {TextAutoSize::Center, 0.5, 0},
        {TextAutoSize::Right, 0.5, 0}, {TextAutoSize::Right, -1, 0}, {TextAutoSize::Center, 1.5, 90},
        {TextAutoSize::Left, 2, 0},
    };
    for (const auto& c : cases) {
        auto tf = field("Selvor", c.mode);
        auto holder = Node::create("holder");
        holder->addChild(tf);
        tf->setPosition(100, 50);
        tf->setScale(c.scale);
        tf->setRotation(c.rotation);
        // The anchor point of the box (left edge, centre or right edge), in the parent's space.
        const double at = c.mode == TextAutoSize::Center ? 0.5 : c.mode == TextAutoSize::Right ? 1 : 0;
        // The width is read again on every call, so the point follows the current box. For Right
        // at scale 2, a box growing from 64 to 84 reaches 40 further in the parent, and x has to
        // drop by 40 to hold the edge.
        const auto anchor = [&] { return tf->localToParent().map(QPointF(tf->boxWidth() * at, 0)); };
        const QPointF before = anchor();
        // The texts grow, shrink and grow again on one field, each compared with the first anchor,
        // so small errors that add up from change to change would show.
        for (const char* text : {"Selvor punti vendita", "S", "Offerte della settimana"}) {
            tf->setText(text);
            EXPECT_NEAR(anchor().x(), before.x(), 1e-9) << int(c.mode) << " x" << c.scale << " " << text;
            EXPECT_NEAR(anchor().y(), before.y(), 1e-9) << int(c.mode) << " x" << c.scale << " " << text;
        }
    }
}

TEST_F(TextFieldTest, WordWrapKeepsTheWidthAndGrowsTheHeight)
{
    auto tf = field("", TextAutoSize::Center);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setX(50);
    tf->setWidth(120);
    tf->setText("Ci sono problemi con la connessione a internet");
    // Center would move x if the box shrank to its text, but wrapping keeps the width at 120, so
    // there is nothing to re-anchor.
    EXPECT_DOUBLE_EQ(tf->x(), 50);
    EXPECT_DOUBLE_EQ(tf->width(), 120);
    EXPECT_GE(tf->numLines(), 3);
    // Lines may use the width less both gutters: 120 - 4 = 116.
    EXPECT_LE(tf->textWidth(), 116);
    EXPECT_DOUBLE_EQ(tf->height(), tf->textHeight() + 4);
    // A wider box takes fewer lines.
    const int lines = tf->numLines();
    // No text is set after this, so the width change alone has to break the lines anew.
    tf->setWidth(300);
    EXPECT_LT(tf->numLines(), lines);
}

// A field fits its box when a size is first asked (a row's template text replaced
// before anyone looks is never laid out): the box and place must be those of a field
// asked after every step, whatever the order of the changes.
TEST_F(TextFieldTest, SizesAskedOnlyAtTheEndMatchSizesAskedAtEveryStep)
{
    using Step = std::function<void(TextField&)>;
    // Each helper returns a closure that runs later, so arguments are captured by value. The char
    // pointers stay valid because the cases pass string literals.
    const auto text = [](const char* t) { return Step([t](TextField& f) { f.setText(t); }); };
    const auto html = [](const char* t) { return Step([t](TextField& f) { f.setHtmlText(t); }); };
    const auto width = [](double w) { return Step([w](TextField& f) { f.setWidth(w); }); };
    const auto height = [](double h) { return Step([h](TextField& f) { f.setHeight(h); }); };
    const auto mode = [](TextAutoSize m) { return Step([m](TextField& f) { f.setAutoSize(m); }); };
    const auto wrap = [](bool on) { return Step([on](TextField& f) { f.setWordWrap(on); f.setMultiline(on); }); };
    const auto sized = [](double size) {
        return Step([size](TextField& f) {
            // Starts from the field's default format and changes the size alone, so the other
            // properties stay as they were.
            TextFormat fmt = f.defaultTextFormat();
            fmt.size = size;
            f.setTextFormat(fmt);
        });
    };
    const auto scaled = [](double s) { return Step([s](TextField& f) { f.setScale(s); }); };
    const std::vector<std::vector<Step>> cases = {
        // a template's text, styled, widened and replaced, as a list row does
        {width(300), height(40), mode(TextAutoSize::None), text("Titolo"), mode(TextAutoSize::Left), width(500),
         text("Offerte della settimana")},
        // an anchor taken while a left-edge fit is still due
        {mode(TextAutoSize::Left), width(300), text("Selvor"), mode(TextAutoSize::Center), text("Selvor punti vendita")},
        {mode(TextAutoSize::Left), text("Selvor punti vendita"), width(400), mode(TextAutoSize::Right), text("S")},
        {mode(TextAutoSize::Center), text("Selvor"), mode(TextAutoSize::Left), width(250), text("Punti vendita")},
        {mode(TextAutoSize::Left), width(300), text("Selvor"), mode(TextAutoSize::None), text("Selvor punti vendita")},
        {mode(TextAutoSize::None), width(300), text("Selvor"), mode(TextAutoSize::Center), text("Punti")},
        // wrapping keeps the width: the lines follow the last one set
        {mode(TextAutoSize::Left), wrap(true), width(120), text("Ci sono problemi con la connessione a internet"),
         width(300), sized(26)},
        {mode(TextAutoSize::Left), text("Uno"), wrap(true), width(90), html("<b>Due</b> tre quattro cinque sei"),
         wrap(false)},
        {mode(TextAutoSize::Left), scaled(2), width(200), text("Selvor"), height(10), text("Selvor punti vendita")},
        {mode(TextAutoSize::None), width(80), height(20), text("Troppo lungo per il suo box"), sized(12)},
    };
    int n = 0;
    for (const auto& steps : cases) {
        auto eager = TextField::create(fonts, "eager");
        auto lazy = TextField::create(fonts, "lazy");
        // Both fields start at the same place, away from the origin, so an anchor that moves x
        // shows as a difference between them.
        for (auto* tf : {eager.get(), lazy.get()})
            tf->setPosition(100, 20);
        for (const Step& step : steps) {
            // The same step object is applied to both fields; the size read after it is the sole
            // difference in their treatment.
            step(*eager);
            (void)eager->width(); // asked at every step: fitted at once
            step(*lazy);
        }
        // This is the first size asked of the lazy field, after its last step. The fits it put off
        // must now give the same box, position and lines as one fit per step.
        EXPECT_DOUBLE_EQ(lazy->boxWidth(), eager->boxWidth()) << "case " << n;
        EXPECT_DOUBLE_EQ(lazy->boxHeight(), eager->boxHeight()) << "case " << n;
        EXPECT_DOUBLE_EQ(lazy->x(), eager->x()) << "case " << n;
        EXPECT_DOUBLE_EQ(lazy->y(), eager->y()) << "case " << n;
        EXPECT_EQ(lazy->numLines(), eager->numLines()) << "case " << n;
        EXPECT_DOUBLE_EQ(lazy->textWidth(), eager->textWidth()) << "case " << n;
        ++n;
    }
}

TEST_F(TextFieldTest, ALinkClickReportsTheHref)
{
    auto tf = field("", TextAutoSize::Left);
    tf->setMultiline(true);
    tf->setHtmlText("<a href=\"event:openItem_12\">Apri</a> e <a href=\"https://example.com/x\">sito</a>");
    tf->setPosition(20, 30);
    f.stage->addChild(tf);
    f.frame();
    QStringList hrefs, texts;
    tf->addListener(TextField::LinkEvent, [&](Event& e) {
        hrefs << e.field("href").toString();
        texts << e.field("text").toString();
    });
    // Press and release share one touch id and one point, 50 ms apart, which makes a click without
    // any drag.
    auto tap = [&](QPointF p) {
        f.stage->touchBegin(1, p, 100);
        f.stage->touchEnd(1, p, 150);
    };
    // x is the field's 20, the gutter of 2 and 10 more, which lands inside the first word.
    tap({20 + 2 + 10, 30 + 12});           // on "Apri"
    // Measured back from the right edge: 8 less the gutter of 2 is 6 into the last word, whatever
    // the text's width.
    tap({20 + tf->width() - 8, 30 + 12}); // on "sito"
    // This tap must add nothing, which the two-entry lists below confirm.
    tap({20 + tf->width() + 30, 30 + 12}); // beside the field
    EXPECT_EQ(hrefs, QStringList({"event:openItem_12", "https://example.com/x"}));
    // The text drops the "event:" prefix, so openItem_12 is left. For an ordinary address it is
    // the whole address, not the visible word "sito".
    EXPECT_EQ(texts, QStringList({"openItem_12", "https://example.com/x"}));
}

TEST_F(TextFieldTest, ALinkCanBeFoundWhereItIsShown)
{
    auto tf = field("", TextAutoSize::Left);
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setWidth(120);
    tf->setHtmlText("<p align=\"center\">Leggi la <a href=\"https://example.com/guida\">guida completa sul sito</a> "
                    "o <a href=\"mailto:a@example.com\">scrivici</a></p>");
    for (const char* href : {"https://example.com/guida", "mailto:a@example.com"}) {
        // linkPoint() gives a point for an href and linkAt() gives the href at a point. Feeding
        // one into the other checks that they agree without fixing any coordinates here.
        const std::optional<QPointF> at = tf->linkPoint(href);
        // Has to be an ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(at) << href;
        EXPECT_EQ(tf->linkAt(*at), href) << "a wrapped, centred link too";
    }
    EXPECT_FALSE(tf->linkPoint("https://example.com/other"));
    EXPECT_FALSE(tf->linkPoint(""));
    // A link the box cuts off can't be reached.
    tf->setAutoSize(TextAutoSize::None);
    // The mail link comes last in the wrapped text, so a box 8 high ends above it. Auto size has
    // to be off first, or the box would fit itself to the text again.
    tf->setHeight(8);
    EXPECT_FALSE(tf->linkPoint("mailto:a@example.com"));
}

TEST_F(TextFieldTest, AFieldIsDrawnStraightOnceAndThroughItsBitmapWhenDrawnAgain)
{
    auto tf = field("Selvor");
    auto row = f.stage->addChild(Node::create("row"));
    row->addChild(tf);
    row->setPosition(10.4, 20.3); // both ways land on the same whole pixels
    const QImage first = f.render();
    // One render so far, and it went straight to the target without making a bitmap.
    EXPECT_EQ(tf->bitmapRenders(), 0);
    // The second render makes the bitmap and must match the first within the rounding tolerance.
    // The third, below, reuses it, so the count is 1 after three renders.
    EXPECT_TRUE(sameImage(f.render(), first, kTextRounding));
    f.render();
    EXPECT_EQ(tf->bitmapRenders(), 1);
    row->setY(37); // moves don't redraw the text
    f.render();
    EXPECT_EQ(tf->bitmapRenders(), 1);
    tf->setText("Selvor!"); // a changed text is drawn straight first, again
    f.render();
    // Still 1: the bitmap of the old text isn't remade until the new text is drawn a second time.
    EXPECT_EQ(tf->bitmapRenders(), 1);
    f.render();
    EXPECT_EQ(tf->bitmapRenders(), 2);
    row->setScale(2); // a new scale draws it anew, at that resolution
    f.render();
    f.render();
    // Two renders at the new scale add one bitmap between them.
    EXPECT_EQ(tf->bitmapRenders(), 3);
    // A field drawn scaled has its glyphs as tall as the layout says, at the display's scale.
    const QRect drawn = ink(f.render());
    // Asks for half of the doubled height, since letters don't fill their line. With a text height
    // of 24 the ink must exceed 24, which glyphs left at the old size would not reach.
    EXPECT_GT(drawn.height(), tf->textHeight() * 2 * 0.5);
}

TEST_F(TextFieldTest, AFieldDrawnThroughItsBitmapHasThePixelsOfItsGlyphsDrawnDirectly)
{
    // The bitmap holds only what the text can ink: it must never cut a glyph off, wherever
    // the face reaches past its advances (a script face, italics, spacing), the box is
    // scaled or the text is not plain left-aligned lines (which keep the whole box).
    struct Case {
        // The name labels failures through SCOPED_TRACE. The fields with defaults come last, so a
        // plain case can leave them out.
        const char* name;
        QString text;
        TextFormat format;
        bool wrap = false;
        bool html = false;
        QString placeholder = {};
        double scale = 1;
    };
    const auto format = [](const char* font, double size, bool italic = false, double spacing = 0,
                           TextAlign align = TextAlign::Left) {
        TextFormat t;
        t.font = QString::fromLatin1(font);
        t.size = size;
        t.italic = italic;
        t.letterSpacing = spacing;
        t.align = align;
        t.color = 0x1B1B1B;
        return t;
    };
    const Case cases[] = {
        {"short line, wide box", QStringLiteral("28/03/2024"), format("standard-bold", 16)},
        {"script face", QStringLiteral("fffjjj Qqq gyp"), format("special-font", 34)},
        {"italic", QStringLiteral("Selvor ffff"), format("standard-regular", 28, true)},
        {"spaced", QStringLiteral("W A V E"), format("option-bold", 24, false, 6)},
        {"wrapped", QStringLiteral("Riapre il punto vendita di via Emilia con reparti nuovi"), format("standard-bold", 20), true},
        {"scaled", QStringLiteral("Nuovi reparti freschi"), format("standard-regular", 16), false, false, {}, 2.625},
        {"centred", QStringLiteral("Offerte"), format("standard-bold", 20, false, 0, TextAlign::Center)},
        {"rich", QStringLiteral("Novit\u00e0 dei punti <b>Selvor</b>"), format("standard-regular", 18), true, true},
        {"placeholder", QString(), format("standard-regular", 18), false, false, QStringLiteral("Cerca un prodotto")},
    };
    // Both ways drawn with the hints the bitmap is drawn with, on whole device pixels.
    const auto paint = [](const TextField& tf, double scale) {
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        PaintContext ctx;
        // QTransform products apply the left factor first, so the offset of 8 and 16 isn't scaled
        // and stays on whole device pixels at every scale.
        ctx.device = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(8, 16);
        ctx.rootToDevice = ctx.device;
        ctx.clip = QRectF(img.rect());
        p.setTransform(ctx.device);
        tf.paintContent(p, ctx);
        // Painting has to end before the image is returned, while the painter is still attached to
        // it.
        p.end();
        return img;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tf = TextField::create(fonts, "tf");
        tf->setDefaultTextFormat(c.format);
        tf->setAutoSize(TextAutoSize::None);
        tf->setWordWrap(c.wrap);
        tf->setMultiline(c.wrap);
        // Dividing by the scale gives every case a box of 360 by 200 device pixels. At 2.625 the
        // width is about 137.14, which scales back to 360; with the offset it ends at 368, inside
        // the 400 wide image.
        tf->setWidth(360 / c.scale);
        tf->setHeight(200 / c.scale);
        // A placeholder shows in an input field without text, so this case leaves its text empty.
        if (!c.placeholder.isEmpty()) {
            tf->setType(TextFieldType::Input);
            tf->setPlaceholder(c.placeholder);
        }
        if (c.html)
            tf->setHtmlText(c.text);
        else
            tf->setText(c.text);
        paint(*tf, c.scale); // drawn straight the first time
        const QImage viaBitmap = paint(*tf, c.scale);
        // Makes sure the second paint did go through a bitmap; otherwise the comparison would set
        // two direct drawings against each other.
        ASSERT_EQ(tf->bitmapRenders(), 1);
        tf->setBitmapCache(false);
        const QImage direct = paint(*tf, c.scale);
        // Two blank images would match, so the reference must hold some ink.
        ASSERT_FALSE(ink(direct).isNull());
        EXPECT_EQ(ink(viaBitmap), ink(direct));
        // A glyph cut off leaves white where it was drawn (the tones of overlapping script
        // glyphs differ a little between the ways, not where they are).
        int lost = 0, added = 0;
        for (int y = 0; y < direct.height(); ++y)
            for (int x = 0; x < direct.width(); ++x) {
                const bool inked = direct.pixel(x, y) != qRgb(255, 255, 255);
                const bool kept = viaBitmap.pixel(x, y) != qRgb(255, 255, 255);
                // Each bool adds 0 or 1. Equal ink rectangles alone would miss a gap inside the
                // text, so coverage is compared pixel by pixel in both directions.
                lost += inked && !kept;
                added += kept && !inked;
            }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(added, 0);
    }
}

TEST_F(TextFieldTest, OutlineAndShadowDrawOutsideTheGlyphs)
{
    f.stage->setBackground(Qt::white);
    auto tf = field("Titolo", TextAutoSize::Left, 30);
    tf->setTextColor(0xFFFFFF); // white on white: only the filter shows
    tf->setPosition(50, 50);
    f.stage->addChild(tf);
    // The baseline: with no filter the field leaves no ink, so what shows later comes from the
    // filter.
    EXPECT_TRUE(ink(f.render()).isNull());

    auto glow = GlowFilter::create();
    glow->color = QColor(0xFF, 0, 0);
    glow->blurX = glow->blurY = 4;
    glow->strength = 4;
    tf->addFilter(glow);
    const QImage outlined = f.render();
    const QRect ring = ink(outlined);
    ASSERT_FALSE(ring.isNull());
    // The outline surrounds the glyphs, reaching beyond the field's box on the left.
    EXPECT_LT(ring.left(), 50 + 2);
    int reddish = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            const QColor c = outlined.pixelColor(x, y);
            // Red must lead both other channels by more than 60, so faint edges don't count: (255,
            // 200, 200) leads by 55 and is skipped, (255, 150, 150) is counted.
            reddish += c.red() > c.blue() + 60 && c.red() > c.green() + 60;
        }
    EXPECT_GT(reddish, 50);

    // A drop shadow of the object alone: shifted down-right, the text itself hidden.
    tf->setFilters({});
    tf->setTextColor(0x0000FF);
    // The ink of the visible text, taken before the shadow is added, is the reference for the
    // shift measured below.
    const QRect text = ink(f.render());
    auto shadow = DropShadowFilter::create();
    shadow->color = Qt::black;
    shadow->distance = 6;
    shadow->blurX = shadow->blurY = 2;
    shadow->hideObject = true;
    tf->addFilter(shadow);
    const QImage shadowed = f.render();
    const QRect dark = ink(shadowed);
    // A distance of 6 split evenly between right and down is 6 / 1.414, about 4.2 on each axis.
    // The tolerance of 2 leaves room for the blur widening the ink.
    EXPECT_NEAR(dark.left() - text.left(), 4, 2);
    EXPECT_NEAR(dark.top() - text.top(), 4, 2);
    // A black shadow on white gives greys, with blue equal to red, whereas the text's own pixels
    // have far more blue than red. One such pixel means the object was still drawn.
    bool blue = false;
    for (int y = dark.top(); y <= dark.bottom(); ++y)
        for (int x = dark.left(); x <= dark.right(); ++x)
            blue = blue || shadowed.pixelColor(x, y).blue() > shadowed.pixelColor(x, y).red() + 40;
    EXPECT_FALSE(blue);
}

TEST_F(TextFieldTest, RenderCacheLooksLikeTheUncachedRender)
{
    f.stage->setBackground(QColor(240, 240, 240));
    auto content = f.stage->addChild(Node::create("content"));
    content->setScale(1.5);
    std::vector<NodePtr> rows;
    // The rows mix what a cache must reproduce: tinted text in each, a glow inside row 2 and a
    // half-transparent row 4.
    for (int i = 0; i < 6; ++i) {
        auto row = content->addChild(StageFixture::box("row" + QString::number(i), 260, 30, QColor(200, 220, 255)));
        row->setY(i * 34);
        auto title = field("Riga " + QString::number(i) + " titolo", TextAutoSize::Left, 14);
        title->setPosition(6, 2);
        row->addChild(title);
        auto sub = field("sottotitolo", TextAutoSize::Left, 10);
        sub->setPosition(6, 16);
        sub->setTint(QColor(255, 0, 0), 0.5);
        row->addChild(sub);
        if (i == 2) {
            auto glow = GlowFilter::create();
            glow->strength = 3;
            title->addFilter(glow);
        }
        if (i == 4)
            row->setAlpha(0.6);
        rows.push_back(row);
    }
    // The reference has to be taken before caching is switched on.
    const QImage plain = f.render();
    for (auto& r : rows)
        r->setCacheAsBitmap(true);
    // Set before the next render, so that the rows' caches are of the BitmapRenderCache type the
    // casts below rely on.
    f.renderer.setCacheFactory(BitmapRenderCache::factory());
    EXPECT_TRUE(sameImage(f.render(), plain));
    // Moved by whole display pixels (2 units at scale 1.5 = 3 px): the same as uncached.
    content->setY(2);
    const QImage movedCached = f.render();
    int rendered = 0;
    for (auto& r : rows)
        rendered += static_cast<BitmapRenderCache*>(r->renderCache().get())->renders();
    // The total covers both cached renders. Five rows drawn once give 5; redrawing them for the
    // move would have given 10.
    EXPECT_EQ(rendered, 5); // moved as images; the half-transparent row is drawn uncached
    for (auto& r : rows)
        r->setCacheAsBitmap(false);
    EXPECT_TRUE(sameImage(f.render(), movedCached));

    // A change inside a cached row draws that row again.
    for (auto& r : rows)
        r->setCacheAsBitmap(true);
    // Brings the caches up to date after switching them on again, so the count read next is a
    // settled starting point.
    f.render();
    auto* cache = static_cast<BitmapRenderCache*>(rows[1]->renderCache().get());
    const int before = cache->renders();
    // Both fields of a row are named "tf" by field(). Whichever the lookup returns, the change
    // lies inside row 1 and must outdate its image.
    std::static_pointer_cast<TextField>(rows[1]->child("tf"))->setText("cambiato");
    f.render();
    EXPECT_EQ(cache->renders(), before + 1);
}

TEST_F(TextFieldTest, TextColourOverridesTheMarkupUntilCleared)
{
    auto tf = field("", TextAutoSize::Left);
    tf->setHtmlText("<font color=\"#00ff00\">verde</font> nero");
    tf->setPosition(10, 10);
    f.stage->addChild(tf);
    auto colours = [&] {
        QSet<QRgb> seen;
        const QImage img = f.render();
        // Collects each distinct colour with the alpha bits masked off, so lookups can use plain
        // 0xRRGGBB values. Glyph edges are blends, so a match relies on pixels the glyphs cover
        // fully.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                seen.insert(img.pixel(x, y) & 0xFFFFFFu);
        return seen;
    };
    EXPECT_TRUE(colours().contains(0x00FF00));
    tf->setTextColor(0xFF0000);
    const auto red = colours();
    EXPECT_FALSE(red.contains(0x00FF00));
    EXPECT_TRUE(red.contains(0xFF0000));
    EXPECT_EQ(tf->textColor(), 0xFF0000u);
    tf->setTextColor(0x0000FF);
    // Clearing drops the override altogether instead of going back to the red set earlier: the
    // markup's green returns and textColor() reports the default black.
    tf->clearTextColor();
    EXPECT_TRUE(colours().contains(0x00FF00));
    EXPECT_EQ(tf->textColor(), 0x000000u);
}

TEST_F(TextFieldTest, UnknownFontFallsBackToStandardRegular)
{
    QStringList debug;
    fonts.setDebug([&](const QString& m) { debug << m; });
    auto known = field("Selvor");
    // Copies the known field's format and changes the font name alone, so equal widths can only
    // come from using the same face.
    TextFormat odd = known->defaultTextFormat();
    odd.font = "Comic Sans";
    auto unknown = TextField::create(fonts);
    unknown->setDefaultTextFormat(odd);
    unknown->setAutoSize(TextAutoSize::Left);
    unknown->setText("Selvor");
    EXPECT_DOUBLE_EQ(unknown->textWidth(), known->textWidth());
    // One message in total, however often the font is looked up for this text, and none for the
    // known field. An ASSERT, because the next line indexes the list.
    ASSERT_EQ(debug.size(), 1);
    EXPECT_TRUE(debug[0].contains("Comic Sans"));
}

} // namespace

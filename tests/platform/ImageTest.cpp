/*
 * Checks how pictures are fitted to an area and how they are loaded, cached and refused. The fit
 * tests compare sizes, offsets and pixels with Qt's own scaling of the whole picture. The loader
 * tests mostly run on a fake transport and a manual clock, so the number of requests tells whether
 * a cache or the network answered. Decoding still happens on a thread pool, so a test has to turn
 * the event loop as well as the clock before it looks at an answer. The last test goes through a
 * real local server and transport instead.
 */
#include "ContentServer.h"

#include "platform/FakeHttp.h"
#include "platform/ImageLoader.h"
#include "platform/QtHttp.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// 40x20: left half red, right half blue.
QImage twoColours()
{
    QImage img(40, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is returned.
    QPainter(&img).fillRect(0, 0, 20, 20, Qt::red);
    return img;
}

// What the area shows: the fitted image drawn at its offset on a transparent area.
QImage compose(const FittedImage& f, QSize area)
{
    QImage out(area, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter(&out).drawImage(f.offset, f.image);
    return out;
}

// Names the colour of a pixel so that a probe can be written as one character. Alpha is tested
// first, because a clear pixel has no red or blue and would otherwise end as '?'. The limits of
// 200 and 60 take slightly changed colours but leave an even blend of red and blue as '?', which
// matches no probe.
char at(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    if (c.alpha() == 0)
        return '.';
    if (c.red() > 200 && c.blue() < 60)
        return 'r';
    if (c.blue() > 200 && c.red() < 60)
        return 'b';
    return '?';
}

// The picture is 2:1 and the area 3:2, so the modes give different results. Inside takes the
// smaller factor, min(120/40, 80/20) = 3, giving 120x60. Outside takes the larger, 4, giving
// 160x80 with 40 px too many in width. Aligned left, center and right, the cut starts at 0, 20 and
// 40, so the colour edge, at 80 in the scaled picture, shows at x = 80, 60 and 40. The probes sit
// two or three pixels to either side of it.
TEST(ImageFit, ScaleModesAndAlignmentByPixels)
{
    const QSize area(120, 80);
    struct Case {
        const char* mode;
        const char* v;
        const char* h;
        QSize size;   // of the fitted image (cropped)
        QPoint offset;
        // probes: (x, y) -> expected colour
        std::vector<std::tuple<int, int, char>> probes;
    } cases[] = {
        // Probes stay clear of the red/blue edge, which smooth scaling blends.
        // inside: 120x60, 20 px left over vertically
        {"proportionalInside", "top", "center", {120, 60}, {0, 0}, {{10, 5, 'r'}, {110, 5, 'b'}, {60, 70, '.'}}},
        {"proportionalInside", "center", "center", {120, 60}, {0, 10}, {{10, 5, '.'}, {10, 15, 'r'}, {10, 75, '.'}}},
        {"proportionalInside", "bottom", "right", {120, 60}, {0, 20}, {{10, 15, '.'}, {10, 25, 'r'}, {110, 79, 'b'}}},
        // outside: 160x80 cut to the area; the red half is 80 px wide
        {"proportionalOutside", "center", "left", {120, 80}, {0, 0}, {{77, 40, 'r'}, {82, 40, 'b'}, {0, 0, 'r'}, {119, 79, 'b'}}},
        {"proportionalOutside", "center", "center", {120, 80}, {0, 0}, {{57, 40, 'r'}, {62, 40, 'b'}}},
        {"proportionalOutside", "top", "right", {120, 80}, {0, 0}, {{37, 0, 'r'}, {42, 0, 'b'}}},
        {"stretch", "top", "left", {120, 80}, {0, 0}, {{57, 79, 'r'}, {62, 0, 'b'}}},
        // none: its own size, aligned
        {"none", "center", "center", {40, 20}, {40, 30}, {{39, 40, '.'}, {40, 40, 'r'}, {79, 40, 'b'}, {80, 40, '.'}}},
        {"none", "bottom", "right", {40, 20}, {80, 60}, {{80, 60, 'r'}, {119, 79, 'b'}}},
        // unknown names fall back to the defaults
        {"zoom", "middle", "centre", {120, 60}, {0, 10}, {{10, 15, 'r'}}},
    };
    for (const auto& c : cases) {
        // The modes go in as text, so the name lookups are tested along with the fit. The "zoom"
        // row expects what "proportionalInside" with "center" twice gives, which pins the
        // defaults.
        const FittedImage f = ImageFit::fit(twoColours(), area, ImageFit::scaleMode(c.mode), ImageFit::vAlign(c.v),
                                            ImageFit::hAlign(c.h), true);
        SCOPED_TRACE(std::string(c.mode) + " " + c.v + " " + c.h);
        EXPECT_EQ(f.image.size(), c.size);
        EXPECT_EQ(f.offset, c.offset);
        // Probes are in coordinates of the area, not of the fitted image, so a wrong offset fails
        // here even when the image itself is right.
        const QImage shown = compose(f, area);
        for (const auto& [x, y, colour] : c.probes)
            EXPECT_EQ(at(shown, x, y), colour) << "at " << x << "," << y;
    }
}

// With cropping off, the part outside the area is expressed by a negative offset instead of being
// cut away. Right alignment puts the right edges together: 120 - 160 = -40.
TEST(ImageFit, WithoutCropTheWholeImageHangsOver)
{
    const FittedImage f = ImageFit::fit(twoColours(), {120, 80}, ScaleMode::ProportionalOutside, VAlign::Center,
                                        HAlign::Right, false);
    EXPECT_EQ(f.image.size(), QSize(160, 80));
    EXPECT_EQ(f.offset, QPoint(-40, 0));
    // An empty area keeps the image as it is.
    EXPECT_EQ(ImageFit::fit(twoColours(), {}, ScaleMode::Stretch, VAlign::Top, HAlign::Left, true).image.size(),
              QSize(40, 20));
}

TEST(ImageFit, APartHasTheSamePixelsAsACopyAndOutlivesItsImage)
{
    // Most of the image kept (a view into its pixels), and little of it (a copy).
    for (const QRect& rect : {QRect(3, 0, 34, 20), QRect(5, 4, 10, 6), QRect(30, 10, 50, 50)}) {
        SCOPED_TRACE(rect.x());
        QImage source = twoColours();
        // Marks the first pixel of the part. The picture is otherwise two flat colours, so a part
        // taken one pixel off could look the same without this mark.
        source.setPixel(rect.intersected(source.rect()).topLeft(), qRgb(1, 2, 3));
        // The expected copy is taken while the source still exists. The third rectangle reaches
        // past the picture, so clipping is expected to leave 10x10 pixels of its 50x50.
        const QImage expected = source.copy(rect.intersected(source.rect()));
        QImage got = ImageFit::part(source, rect);
        source = QImage(); // the part holds what it shows
        EXPECT_EQ(got.size(), expected.size());
        // The part may come in another pixel format than a plain copy, so it is converted before
        // comparing; QImage's comparison is not meant to settle that here.
        EXPECT_EQ(got.convertToFormat(expected.format()), expected);
        got.setPixel(0, 0, qRgb(9, 9, 9)); // writable as any image
        EXPECT_EQ(got.pixel(0, 0), qRgb(9, 9, 9));
    }
}

// The factors are 1080/540 = 2 and 2340/960 = 2.4375; the larger one fills the area and makes the
// picture 1316 wide. Centring cuts (1316 - 1080) / 2 = 118 px from the left, which is where the
// expected copy starts.
TEST(ImageFit, AScreenSizedPictureCutAtItsSidesKeepsOnlyWhatShows)
{
    // A background scaled to fill a tall screen: most of it shows, but what is cut off
    // is a lot of memory. The fit keeps no more than the area's pixels.
    QImage source(540, 960, QImage::Format_RGB32);
    // The red value changes along a row, so no row has a single colour and the picture cannot be
    // kept as a narrow strip of its rows.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QSize area(1080, 2340);
    const FittedImage f = ImageFit::fit(source, area, ScaleMode::ProportionalOutside, VAlign::Center, HAlign::Center, true);
    ASSERT_EQ(f.image.size(), area);
    // sizeInBytes() counts whole lines including their stride. A view into the scaled image would
    // keep its stride of 1316 * 4 bytes and so report more than 1080 * 4 per row.
    EXPECT_EQ(f.image.sizeInBytes(), qsizetype(area.width()) * area.height() * 4) << "a copy, not a view of the wider scaled image";
    const QImage scaled = source.scaled(QSize(1316, 2340), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(f.image, scaled.copy(QRect(QPoint(118, 0), area)));
    EXPECT_EQ(f.offset, QPoint(0, 0));
}

// Where rows have one colour, a wide result can be held as a strip: image is then 128 px wide and
// rowsWidth gives the real width. size() and picture() speak of the full result in both forms, so
// the tests compare those rather than image.
TEST(ImageFit, AGradientOfOneColourRowsScalesToTheSamePixelsAsAWholeScale)
{
    // A splash-like vertical gradient (opaque, and translucent with sharp steps), fitted
    // up and down in height; widening it takes the fill, the rest Qt's own scale.
    const auto gradient = [](QImage::Format format, int w, int h) {
        QImage img(w, h, format);
        for (int y = 0; y < h; ++y) {
            // In the formats with alpha, rows 0, 7, 14 and so on are fully clear and the others
            // have an alpha of 128 to 255. Such jumps between neighbouring rows show up errors in
            // blending premultiplied values.
            const int a = format == QImage::Format_RGB32 ? 255 : (y % 7 == 0 ? 0 : 128 + y % 128);
            img.scanLine(y); // detach
            const QColor c = QColor::fromRgb((y * 7) % 256, 255 - y % 256, (y * 31) % 256, a);
            for (int x = 0; x < w; ++x)
                img.setPixelColor(x, y, c);
        }
        return img;
    };
    struct Case {
        QImage::Format format;
        QSize source, area;
    };
    // Only the first case is wider than 256 and becomes a strip; widths 131, 77 and 40 are stored
    // in full. The second and fourth shrink in height while growing in width, the other two grow
    // both ways.
    for (const Case& c : {Case{QImage::Format_RGB32, {540, 960}, {1316, 2340}},
                          Case{QImage::Format_RGB32, {54, 96}, {131, 50}},
                          Case{QImage::Format_ARGB32_Premultiplied, {30, 300}, {77, 1000}},
                          Case{QImage::Format_ARGB32_Premultiplied, {30, 300}, {40, 120}}}) {
        SCOPED_TRACE(c.area.width());
        const QImage source = gradient(c.format, c.source.width(), c.source.height());
        const FittedImage f = ImageFit::fit(source, c.area, ScaleMode::Stretch, VAlign::Top, HAlign::Left, false);
        EXPECT_EQ(f.size(), c.area);
        EXPECT_EQ(f.picture(), source.scaled(c.area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // A wide one is kept as a narrow strip of its rows.
        EXPECT_EQ(f.rowsWidth, c.area.width() > 256 ? c.area.width() : 0);
        EXPECT_EQ(f.image.width(), c.area.width() > 256 ? 128 : c.area.width());
    }
    // Filling a box of another shape and cropped to it (the splash background on a tall
    // screen, cut at its sides or at its top and bottom): only what shows is kept, with
    // the pixels of the whole scale's part.
    struct Cropped {
        QSize source, area;
        VAlign v;
        HAlign h;
        QSize scaled;
        QPoint cut;
    };
    // For 30x300 into 77x100 the width decides: 77/30 makes the height 770, so 670 rows are too
    // many. Bottom alignment cuts them all from the top, centring cuts 335. For the tall screen
    // the surplus is 236 columns, all cut from the left when aligned right.
    for (const Cropped& c : {Cropped{{540, 960}, {1080, 2340}, VAlign::Center, HAlign::Center, {1316, 2340}, {118, 0}},
                             Cropped{{540, 960}, {1080, 2340}, VAlign::Top, HAlign::Right, {1316, 2340}, {236, 0}},
                             Cropped{{30, 300}, {77, 100}, VAlign::Bottom, HAlign::Left, {77, 770}, {0, 670}},
                             Cropped{{30, 300}, {77, 100}, VAlign::Center, HAlign::Center, {77, 770}, {0, 335}}}) {
        // Joins both cut positions into one number that differs between the cases, such as 118000
        // for (118, 0) and 335 for (0, 335).
        SCOPED_TRACE(c.cut.x() * 1000 + c.cut.y());
        const QImage source = gradient(QImage::Format_ARGB32_Premultiplied, c.source.width(), c.source.height());
        const FittedImage f = ImageFit::fit(source, c.area, ScaleMode::ProportionalOutside, c.v, c.h, true);
        const QImage whole = source.scaled(c.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ASSERT_EQ(f.size(), c.area);
        EXPECT_EQ(f.picture(), whole.copy(QRect(c.cut, c.area)));
        // The strip is cropped in height too. At 1080x2340 it holds 128 * 2340 * 4 = 1198080
        // bytes, where the full area would need 10108800.
        const int kept = c.area.width() > 256 ? 128 : c.area.width();
        EXPECT_EQ(f.image.sizeInBytes(), qsizetype(kept) * c.area.height() * 4);
        EXPECT_EQ(f.offset, QPoint(0, 0));
    }
}

TEST(ImageFit, APictureOnATransparentCanvasScalesToThePixelsOfTheWholeCanvasScaled)
{
    // A logo in the middle of a larger clear canvas (the splash foreground): its painted
    // part is scaled alone, and everything else stays clear. The pixels are those of
    // Qt's scale of the whole canvas, to within one level of rounding in the weights.
    const auto canvas = [](QImage::Format format, QSize size, QRect logo) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x09, 0x31, 0x67));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(logo, 12, 12);
        // Lays a translucent band over the middle third of the logo, so its colours are not just
        // one fill. For a height of 252 the band starts 84 px down and is 84 px high.
        p.fillRect(logo.adjusted(0, logo.height() / 3, 0, -logo.height() / 3), QColor(0xE3, 0x06, 0x13, 200));
        p.end();
        if (format == QImage::Format_Indexed8)
            return img.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
        return img.convertToFormat(format);
    };
    struct Difference {
        int most = 0;
        qint64 values = 0; // of all four channels of every pixel
    };
    // Walks the raw bytes, four to a pixel, so both images must have the same size and a 32-bit
    // format. The caller asserts the size before calling; with a smaller second image the reads
    // would leave its lines.
    const auto difference = [](const QImage& a, const QImage& b) { // premultiplied, channel by channel
        Difference d;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width() * 4; ++x) {
                const int by = std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
                d.most = std::max(d.most, by);
                d.values += by > 0;
            }
        return d;
    };
    struct Case {
        QImage::Format format;
        QSize source;
        QRect logo;
        QSize area;
        ScaleMode mode;
        QSize scaled;       // what Qt scales the whole canvas to
        // Left empty when nothing is cut. The test then expects the whole scaled canvas, centred
        // in the area; otherwise it expects this part at offset (0, 0).
        QRect shown = {};   // the part of it kept, when cropped
    };
    // Covers 150x252 of the 600x300 canvas, about a fifth, so most of the canvas is clear and
    // scaling the painted part alone differs from scaling everything.
    const QRect bag(225, 33, 150, 252);
    const ScaleMode inside = ScaleMode::ProportionalInside;
    const ScaleMode stretch = ScaleMode::Stretch;
    // The inside cases scale by 1080/600 = 1.8 and the like; 1125/600 = 1.875 makes 562.5 rows,
    // rounded to 563. The outside case is 540 high in an area of 300, so 120 rows go at the top.
    // The 800x800 case shrinks, with its logo near a corner. The last canvas is almost fully
    // painted, so little is left to skip.
    for (const Case& c : {
             Case{QImage::Format_Indexed8, {600, 300}, bag, {1080, 1170}, inside, {1080, 540}}, // phone
             Case{QImage::Format_Indexed8, {600, 300}, bag, {2048, 1366}, inside, {2048, 1024}}, // tablet
             Case{QImage::Format_ARGB32, {600, 300}, bag, {1080, 1170}, inside, {1080, 540}},
             Case{QImage::Format_ARGB32_Premultiplied, {600, 300}, bag, {1125, 1218}, inside, {1125, 563}},
             Case{QImage::Format_ARGB32_Premultiplied, {600, 300}, bag, {1080, 300}, ScaleMode::ProportionalOutside,
                  {1080, 540}, {0, 120, 1080, 300}},
             Case{QImage::Format_ARGB32_Premultiplied, {800, 800}, {10, 600, 90, 150}, {400, 400}, stretch, {400, 400}},
             Case{QImage::Format_ARGB32_Premultiplied, {601, 300}, bag, {1091, 545}, stretch, {1091, 545}}, // no common step
             Case{QImage::Format_ARGB32_Premultiplied, {600, 300}, {4, 2, 592, 296}, {1080, 540}, stretch, {1080, 540}}, // mostly painted
         }) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3 into %4x%5")
                         .arg(int(c.format)).arg(c.source.width()).arg(c.source.height())
                         .arg(c.area.width()).arg(c.area.height()).toStdString());
        const QImage source = canvas(c.format, c.source, c.logo);
        const FittedImage f = ImageFit::fit(source, c.area, c.mode, VAlign::Center, HAlign::Center, true);
        // A palette image is turned into colour first, so that the reference is blended from
        // colours and with the same alpha form as the other cases.
        const QImage colour =
            source.format() == QImage::Format_Indexed8 ? source.convertToFormat(QImage::Format_ARGB32_Premultiplied) : source;
        QImage expected = colour.scaled(c.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!c.shown.isEmpty())
            expected = expected.copy(c.shown);
        ASSERT_EQ(f.image.size(), expected.size());
        EXPECT_EQ(f.image.format(), expected.format());
        // For the phone case this gives (0, (1170 - 540) / 2) = (0, 315). The offset belongs to
        // the whole canvas, so a fit that scales only the logo must still place it within that
        // canvas.
        EXPECT_EQ(f.offset, c.shown.isEmpty() ? QPoint((c.area.width() - c.scaled.width()) / 2,
                                                       (c.area.height() - c.scaled.height()) / 2)
                                              : QPoint(0, 0));
        // Where the step of the scale is not a whole fraction of a pixel, the scale of the
        // painted part starts its steps a few 65536ths of a pixel off: a level or two on
        // a handful of edge pixels.
        const Difference d = difference(f.image, expected);
        EXPECT_LE(d.most, 4);
        // At most one channel value in 500 may differ at all: for 1080x540 that is 4665 of
        // 2332800. Together with the limit on size this lets through rounding at edges but not a
        // shifted picture.
        EXPECT_LE(d.values, qint64(f.image.width()) * f.image.height() * 4 / 500);
    }
}

// Encodes an image in memory to serve as the body of a fake answer. PNG is lossless, so the tests
// can compare decoded pixels exactly.
QByteArray png(const QImage& img)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// Holds what the loader tests share. The members are built in the order they are declared: the
// scheduler needs the clock and the transport needs the scheduler, so keep that order. gtest makes
// a new fixture for each test, which gives each one an empty cache folder and a request count of
// zero.
struct ImageLoaderTest : ::testing::Test {
    ManualClock clock;
    Scheduler sched{clock};
    FakeHttpTransport http{sched};
    QTemporaryDir cacheDir;
    const QUrl red{QStringLiteral("http://127.0.0.1:1/images/red.png")};

    ImageLoader::Options options()
    {
        ImageLoader::Options o;
        o.diskCacheDir = cacheDir.path();
        return o;
    }
    // Loads and waits: answers of the fake come on the manual clock, decoding on the pool.
    ImageResult load(ImageSource& source, ImageRequest r)
    {
        // The callback writes to these locals by reference, so this helper has to stay until the
        // answer has come.
        ImageResult out;
        bool done = false;
        source.load(r, [&](const ImageResult& a) {
            out = a;
            done = true;
        });
        // Callers may rely on load() returning before their callback runs, even when a cache could
        // answer at once. This checks that rule on each use of the helper.
        EXPECT_FALSE(done) << "never answered from inside load()";
        // Advancing by zero runs what is already due without letting time pass, while spinning
        // delivers the results from the pool. An answer set to come late would therefore not
        // arrive here; tests with late() move the clock themselves.
        EXPECT_TRUE(spinUntil([&] {
            clock.advance(0);
            return done;
        }));
        return out;
    }
    // Leaves scale and alignment at their defaults, which fit inside and centre. A square picture
    // thus becomes 80x80 at offset (20, 0) in the default area.
    ImageRequest request(const QUrl& url, QSize area = {120, 80})
    {
        ImageRequest r;
        r.url = url;
        r.area = area;
        return r;
    }
};

// Follows one URL through network, memory, disk and a forced reload. The counter is read after the
// steps because a correct picture alone does not tell where it came from.
TEST_F(ImageLoaderTest, SecondLoadMakesNoRequestFromMemoryOrDisk)
{
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    http.on([this](const HttpRequest& r) { return r.url == red; }, FakeAnswer::json(png(img)));
    {
        ImageLoader loader(http, options());
        const ImageResult first = load(loader, request(red));
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        EXPECT_FALSE(first.fromCache);
        EXPECT_EQ(first.fitted.image.size(), QSize(80, 80));
        EXPECT_EQ(first.fitted.offset, QPoint(20, 0));
        EXPECT_EQ(first.fitted.image.pixelColor(40, 40), QColor(Qt::red));
        EXPECT_EQ(http.count(), 1);

        // Asks for another size than before, so the copy fitted to 120x80 does not serve as it is.
        // The request must still be met without the network.
        const ImageResult again = load(loader, request(red, {30, 30}));
        EXPECT_TRUE(again.ok && again.fromCache);
        EXPECT_EQ(http.count(), 1);

        // With the memory emptied, only the file on disk can answer, so a hit here proves that the
        // first load wrote it.
        loader.clearMemoryCache();
        EXPECT_TRUE(load(loader, request(red)).fromCache);
        EXPECT_EQ(http.count(), 1) << "the disk cache answers";

        ImageRequest fresh = request(red);
        // Skips reading from both caches, although the picture is in them by now; this is the
        // second request of the test.
        fresh.noCache = true;
        EXPECT_FALSE(load(loader, fresh).fromCache);
        EXPECT_EQ(http.count(), 2);
    }
    // A new loader on the same folder still has it on disk.
    ImageLoader later(http, options());
    // The first loader was destroyed at the end of the block above, so nothing held in its memory
    // can help. The count staying at 2 shows that the folder outlives a loader.
    EXPECT_TRUE(load(later, request(red)).ok);
    EXPECT_EQ(http.count(), 2);
    EXPECT_GT(later.diskCacheSize(), 0);
}

TEST_F(ImageLoaderTest, TheMemoryCacheKeepsFittedCopiesWithinItsBytesLeastRecentlyUsedFirstOut)
{
    // Hides the pixel helper of the same name within this test; here it builds a URL from a file
    // name.
    const auto at = [](const char* name) { return QUrl(QStringLiteral("http://127.0.0.1:1/images/") + name); };
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Captured by value below, because the matcher is still used by the transport after this
        // pass of the loop has ended.
        const QUrl url = at(name);
        http.on([url](const HttpRequest& r) { return r.url == url; }, FakeAnswer::json(png(img)));
    }
    // No disk cache: what the memory lets go is fetched again. Fitted at 120x80 each is
    // 80x80 pixels: room for two.
    ImageLoader::Options o;
    // One fitted copy takes 80 * 80 * 4 = 25600 bytes, so the limit is 51300. Two copies fit, and
    // the 100 bytes over are too few for a third.
    o.memoryCacheBytes = 2 * 80 * 80 * 4 + 100;
    ImageLoader loader(http, o);
    // Returns how many requests a single load caused: 0 means the memory had it, 1 means it was
    // fetched.
    const auto requestsFor = [&](const char* name) {
        const int before = http.count();
        EXPECT_TRUE(load(loader, request(at(name))).ok) << name;
        return http.count() - before;
    };
    // The order matters. After a and b, the hit on a makes b the oldest, so c pushes b out. If
    // hits did not count as use, a would go instead and its next load would make a request.
    EXPECT_EQ(requestsFor("a.png"), 1);
    EXPECT_EQ(requestsFor("b.png"), 1);
    EXPECT_EQ(requestsFor("a.png"), 0) << "kept fitted";
    EXPECT_EQ(requestsFor("c.png"), 1);
    EXPECT_EQ(requestsFor("a.png"), 0) << "used last but one: kept";
    EXPECT_EQ(requestsFor("b.png"), 1) << "the least recently used went first";
}

TEST_F(ImageLoaderTest, LoadsInFlightTogetherShareOneRequest)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    // The delay keeps the first request open while the other two loads are started; the loop below
    // then needs four steps of 5 ms to reach the answer.
    http.setFallback(FakeAnswer::json(png(img)).late(20));
    ImageLoader loader(http, options());
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        loader.load(request(red), [&](const ImageResult& r) { answers += r.ok ? 1 : 0; });
    EXPECT_TRUE(spinUntil([&] {
        clock.advance(5);
        return answers == 3;
    }));
    // All three callbacks have been answered by now, so a single request shows that the later
    // loads joined the first one.
    EXPECT_EQ(http.count(), 1);
}

// Goes through the ways a load can fail, each with its own error text, and then shows that a
// fallback turns a failure into a success.
TEST_F(ImageLoaderTest, CorruptOversizedAndMissingImagesFailOrFallBack)
{
    const QUrl corrupt(QStringLiteral("http://127.0.0.1:1/images/corrupt.png"));
    const QUrl wide(QStringLiteral("http://127.0.0.1:1/images/wide.png"));
    const QUrl spare(QStringLiteral("http://127.0.0.1:1/images/spare.png"));
    QImage spareImg(8, 8, QImage::Format_RGB32);
    spareImg.fill(Qt::blue);
    // Very wide but only 4 px high, which is 36000 pixels: it breaks the limit on a side without
    // being a large picture.
    QImage wideImg(9000, 4, QImage::Format_RGB32);
    wideImg.fill(Qt::white);
    QByteArray broken = png(spareImg);
    broken.truncate(broken.size() / 2);
    // Starts with a real PNG signature, so looking at the first bytes is not enough to refuse it;
    // the decoder has to fail on what follows.
    http.on([&](const HttpRequest& r) { return r.url == corrupt; }, FakeAnswer::json("\x89PNG\r\n\x1a\ngarbage" + broken));
    http.on([&](const HttpRequest& r) { return r.url == wide; }, FakeAnswer::json(png(wideImg)));
    http.on([&](const HttpRequest& r) { return r.url == spare; }, FakeAnswer::json(png(spareImg)));

    ImageLoader::Options o = options();
    o.maxDimension = 8192;
    ImageLoader loader(http, o);
    const ImageResult c = load(loader, request(corrupt));
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.error.startsWith("not an image")) << c.error.toStdString();
    const ImageResult w = load(loader, request(wide));
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.error, "image too large");
    // No answer was registered for this URL, and the fake transport then replies with 404.
    const ImageResult missing = load(loader, request(QUrl("http://127.0.0.1:1/images/none.png")));
    EXPECT_EQ(missing.error, "HTTP 404");

    ImageRequest alt = request(corrupt);
    alt.fallbackUrl = spare;
    const ImageResult f = load(loader, alt);
    EXPECT_TRUE(f.ok);
    EXPECT_TRUE(f.fromFallback);
    // The result names the address that really supplied the picture, not the one asked for first.
    EXPECT_EQ(f.url, spare);
    EXPECT_EQ(f.fitted.image.pixelColor(0, 0), QColor(Qt::blue));
    // A failed image is not kept: asking again asks the network again.
    const int before = http.count();
    // Exactly one more request: the failure was not remembered, and it was not retried either.
    load(loader, request(corrupt));
    EXPECT_EQ(http.count(), before + 1);

    // The pixel limit, apart from the side limit.
    ImageLoader::Options tight = options();
    // The spare picture has 8 * 8 = 64 pixels, over 50, while its sides are short. The cache
    // folder is the one used above, so the limit has to hold wherever the bytes come from.
    tight.maxPixels = 50;
    ImageLoader small(http, tight);
    EXPECT_EQ(load(small, request(spare)).error, "image too large");
}

TEST_F(ImageLoaderTest, PackagedPathsReadFromTheResourcesOrThePackageFolder)
{
    QTemporaryDir pkg;
    QDir().mkpath(pkg.filePath("assets/fixture"));
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    ASSERT_TRUE(img.save(pkg.filePath("assets/fixture/sample.png")));
    ImageLoader::Options o = options();
    o.packageRoot = pkg.path();
    ImageLoader loader(http, o);

    ImageRequest r = request(QUrl("app:/assets/fixture/sample.png"), {32, 32});
    // The 16x8 picture is scaled by 4 to 64x32 and cut to 32x32. sourceSize still reports the size
    // before fitting.
    r.scale = ScaleMode::ProportionalOutside;
    const ImageResult a = load(loader, r);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    EXPECT_EQ(a.fitted.image.size(), QSize(32, 32));
    EXPECT_EQ(a.sourceSize, QSize(16, 8));
    EXPECT_EQ(http.count(), 0);
    // A path that climbs out with "..", a name that does not exist and a file: URL must each end
    // in a failed result.
    EXPECT_FALSE(load(loader, request(QUrl("app:/assets/../../etc/passwd"))).ok);
    EXPECT_FALSE(load(loader, request(QUrl("app:/assets/nothing.png"))).ok);
    EXPECT_FALSE(load(loader, request(QUrl("file:///etc/hosts"))).ok);
}

// Compares each palette picture with a full-colour copy of itself sent through the same loader.
// What is checked is thus that the palette makes no difference, first unscaled and then in two
// sizes and two modes.
TEST_F(ImageLoaderTest, PalettePicturesDecodeAndFitAsTheirFullColourCopies)
{
    // The packaged splash pictures are palette PNGs; so are these two written by Qt.
    QImage opaque(40, 30, QImage::Format_Indexed8), translucent(40, 30, QImage::Format_Indexed8);
    opaque.setColorTable({qRgb(9, 49, 103), qRgb(227, 6, 19), qRgb(250, 250, 252)});
    translucent.setColorTable({qRgba(0, 0, 0, 0), qRgba(9, 49, 103, 128), qRgb(227, 6, 19), qRgba(40, 200, 90, 7)});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The index comes down to y % 3, since x * 3 adds nothing, so these rows have one
            // colour each. The translucent picture changes its index along the row and mixes
            // clear, half clear and solid pixels.
            opaque.setPixel(x, y, (x * 3 + y) % 3);
            translucent.setPixel(x, y, (x + y * 7) % 4);
        }
    // Byte 25 of a PNG file is the colour type in its header, and 3 stands for a palette. If Qt
    // wrote full colour instead, the rest of the test would compare like with like and prove
    // nothing.
    ASSERT_EQ(png(opaque).at(25), 3) << "written with a palette";
    ASSERT_EQ(png(translucent).at(25), 3);
    const QUrl opaqueUrl("http://127.0.0.1:1/images/opaque.png"), translucentUrl("http://127.0.0.1:1/images/translucent.png");
    http.on([&](const HttpRequest& r) { return r.url == opaqueUrl; }, FakeAnswer::json(png(opaque)));
    http.on([&](const HttpRequest& r) { return r.url == translucentUrl; }, FakeAnswer::json(png(translucent)));
    ImageLoader loader(http, options());
    struct Case {
        QUrl url;
        QImage::Format format;
        QSize fitInto;
    };
    for (const Case& c : {Case{QUrl("app:/assets/splash/splash_background.png"), QImage::Format_RGB32, {1080, 2340}},
                          Case{QUrl("app:/assets/splash/splash_foreground.png"), QImage::Format_ARGB32_Premultiplied, {1080, 1170}},
                          Case{opaqueUrl, QImage::Format_RGB32, {97, 61}},
                          Case{translucentUrl, QImage::Format_ARGB32_Premultiplied, {97, 61}}}) {
        SCOPED_TRACE(c.url.toString().toStdString());
        // An empty area means no scaling, so this is the decoded picture itself.
        const ImageResult palette = load(loader, request(c.url, {}));
        ASSERT_TRUE(palette.ok) << palette.error.toStdString();
        EXPECT_EQ(palette.fitted.image.format(), c.format) << "opaque pictures stay without alpha";
        // Drops the palette and the premultiplied form, so that the copy is written to PNG as
        // plain colour, with alpha only where the picture has it.
        const QImage full = palette.fitted.image.convertToFormat(
            c.format == QImage::Format_RGB32 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        const QUrl copy("http://127.0.0.1:1/images/copy-" + c.url.fileName());
        http.on([=](const HttpRequest& r) { return r.url == copy; }, FakeAnswer::json(png(full)));
        const ImageResult fullColour = load(loader, request(copy, {}));
        ASSERT_TRUE(fullColour.ok);
        EXPECT_EQ(palette.fitted.image, fullColour.fitted.image);
        // Widened (from a strip, for the background) and made smaller.
        for (const QSize into : {c.fitInto, QSize(100, 80)})
            for (const ScaleMode mode : {ScaleMode::ProportionalOutside, ScaleMode::ProportionalInside}) {
                ImageRequest a = request(c.url, into), b = request(copy, into);
                a.scale = b.scale = mode;
                const FittedImage got = load(loader, a).fitted, want = load(loader, b).fitted;
                EXPECT_EQ(got.picture(), want.picture());
                EXPECT_EQ(got.offset, want.offset);
                // Equal widths here mean that both were stored the same way, as a strip or in
                // full, and not merely that they look alike.
                EXPECT_EQ(got.rowsWidth, want.rowsWidth);
            }
    }
}

TEST_F(ImageLoaderTest, AnswerAfterTheLoaderIsGoneIsDropped)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    http.setFallback(FakeAnswer::json(png(img)).late(10));
    // Lives outside the block, so the callback would still have a valid target if it were wrongly
    // called after the loader is gone.
    bool called = false;
    {
        ImageLoader loader(http, options());
        loader.load(request(red), [&](const ImageResult&) { called = true; });
    }
    clock.advance(20);
    // The condition is never true, so this just turns the event loop until its limit, giving a
    // late result from the pool the chance to show up.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
}

TEST_F(ImageLoaderTest, AProcessEndingWithTheLoaderNeitherWaitsForNorHearsItsRunningWork)
{
    // The app leaves without its teardown: pictures still being decoded and fitted as
    // the loader goes are neither waited for nor answered, and the process ends cleanly.
    QImage img(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    http.setFallback(FakeAnswer::json(png(img)));
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement, rather than forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The eight URLs differ, so the loads do not merge into one. The child leaves with 0 if no
    // callback ran and with 3 if one did; a crash or a hang at the end fails the match too. Output
    // is flushed by hand because _Exit skips the normal shutdown, including static destructors.
    EXPECT_EXIT(
        {
            int answered = 0;
            {
                ImageLoader loader(http, options());
                for (int i = 0; i < 8; ++i)
                    loader.load(request(QUrl(QStringLiteral("http://127.0.0.1:1/images/%1.png").arg(i)), {1080, 2340}),
                                [&](const ImageResult&) { ++answered; });
                clock.advance(0); // the answers are in: their decodes start on the pool
                loader.leaveRunningWorkToTheProcessEnd();
            }
            spinUntil([] { return false; }, 100);
            std::fflush(nullptr);
            std::_Exit(answered == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ImageLoaderServer, IconFromTheContentServerHasItsPathColour)
{
    // The folder stays empty, so the icon is not read from a file there: the server makes it up,
    // in a colour derived from its path.
    QTemporaryDir content;
    ContentServer::Options o;
    o.contentDir = content.path();
    ContentServer server(o);
    server.setLogSink({});
    // The base URL is read only after the start has succeeded, as the request is built from it.
    ASSERT_TRUE(server.start());
    QtHttpTransport http;
    ImageLoader loader(http, {});
    const QString icon = QStringLiteral("images/icons/item_icon_favorite.png");
    ImageRequest r;
    r.url = server.baseUrl().resolved(QUrl(icon));
    r.area = QSize(24, 24);
    ImageResult out;
    bool done = false;
    loader.load(r, [&](const ImageResult& a) {
        out = a;
        done = true;
    });
    // There is no manual clock here: real network events drive the load, and spinning the event
    // loop is enough.
    ASSERT_TRUE(spinUntil([&] { return done; }));
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.fitted.image.size(), QSize(24, 24));
    // The colour is computed from the same path string that was requested, and read in the middle
    // of the 24x24 picture, away from its edges.
    EXPECT_EQ(out.fitted.image.pixelColor(12, 12), ContentServer::generatedColour(icon));
}

} // namespace

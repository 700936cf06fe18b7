/*
 * Checks that the ZXing reader finds codes in pictures and labels them with ZBar's symbology
 * numbers. Codes are either drawn at run time into a noisy, tilted frame or loaded from the demo
 * pictures, then read back and compared in text and number. Other tests cover the format mapping,
 * the choice of product barcodes and the parsing of configured symbology lists.
 */
#include "platform/desktop/ZxingCodeReader.h"
#include "platform/Scanner.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace {

using ZXing::BarcodeFormat;

// A code drawn as a camera might see it: black on white, inside a larger grey,
// speckled frame, slightly turned.
QImage drawCode(BarcodeFormat format, const QString& text, int width, int height)
{
    // The margin leaves the white quiet zone a reader needs around the code, which matters here
    // because the frame is grey.
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width, height);
    QImage code(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            code.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Leaves 120 pixels on each side, room for the turned corners.
    QImage frame(code.width() + 240, code.height() + 240, QImage::Format_RGB32);
    frame.fill(QColor(150, 150, 150));
    // A fixed seed gives the same speckles on every run, so a failure can be repeated.
    QRandomGenerator noise(7);
    QPainter p(&frame);
    for (int i = 0; i < 400; ++i)
        p.fillRect(int(noise.bounded(frame.width())), int(noise.bounded(frame.height())), 3, 3,
                   QColor::fromHsv(0, 0, int(noise.bounded(256))));
    // Turns about the centre of the frame: the origin moves there first, and the code is then
    // drawn half its size up and left. As it is drawn after the speckles, it covers those beneath
    // it.
    p.translate(frame.width() / 2.0, frame.height() / 2.0);
    p.rotate(4);
    p.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    return frame;
}

// Built on the source directory given at compile time, so the working directory doesn't matter. A
// missing file gives a null image.
QImage demoCode(const char* name)
{
    return QImage(QStringLiteral(SELVOR_SOURCE_DIR "/demo/codes/") + QLatin1String(name) + QStringLiteral(".png"));
}

TEST(CodeReader, ZxingFormatsGetTheirZbarNumbers)
{
    // Numbers need not be unique: QR and Micro QR share 64. A 0 marks a format without one.
    const struct {
        BarcodeFormat format;
        int number;
    } table[] = {
        {BarcodeFormat::QRCode, 64},   {BarcodeFormat::MicroQRCode, 64}, {BarcodeFormat::EAN13, 13},
        {BarcodeFormat::EAN8, 8},      {BarcodeFormat::UPCA, 12},        {BarcodeFormat::UPCE, 9},
        {BarcodeFormat::ITF, 25},      {BarcodeFormat::DataBar, 34},     {BarcodeFormat::DataBarExpanded, 35},
        {BarcodeFormat::Codabar, 38},  {BarcodeFormat::Code39, 39},      {BarcodeFormat::PDF417, 57},
        {BarcodeFormat::Code93, 93},   {BarcodeFormat::Code128, 128},
        // No ZBar number: not looked for.
        {BarcodeFormat::Aztec, 0},     {BarcodeFormat::DataMatrix, 0},   {BarcodeFormat::MaxiCode, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(ZxingCodeReader::symbologyOf(row.format), row.number) << ZXing::ToString(row.format);

    // An empty list asks for the supported formats, not for none.
    const ZXing::BarcodeFormats all = ZxingCodeReader::formatsFor({});
    EXPECT_FALSE(all.testFlag(BarcodeFormat::DataMatrix));
    EXPECT_TRUE(all.testFlag(BarcodeFormat::QRCode));
    // Book numbers are EAN-13 codes to the reader.
    EXPECT_EQ(ZxingCodeReader::formatsFor({Symbology::Isbn13}), ZXing::BarcodeFormats(BarcodeFormat::EAN13));
}

TEST(CodeReader, WhichNumbersAreLookedUpAndHowTheConfigurationNamesThem)
{
    for (int n : {1, 2, 5, 8, 9, 10, 12, 13, 14, 15, 25, 34, 35, 39, 57, 93, 128})
        EXPECT_TRUE(Symbology::isProductBarcode(n)) << n;
    // Having a number is not enough: Codabar (38) and QR (64) are known symbologies but not
    // product barcodes.
    for (int n : {0, 38, 64, 80, 3, 200})
        EXPECT_FALSE(Symbology::isProductBarcode(n)) << n;

    QStringList unknown;
    // Commas, semicolons and spaces separate entries; case, hyphens, underscores and the ZBAR_
    // prefix don't matter, and plain numbers work too. QR and 64 name the same symbology and give
    // one entry. Unknown entries are collected in order as written.
    EXPECT_EQ(Symbology::parseList(QStringLiteral("EAN13, ean-8;QR  code_128 64 ZBAR_CODABAR aztec 999"), &unknown),
              (QList<int>{13, 8, 64, 128, 38}));
    EXPECT_EQ(unknown, (QStringList{"aztec", "999"}));
    EXPECT_TRUE(Symbology::parseList(QString()).isEmpty());
}

TEST(CodeReader, ReadsGeneratedQrAndEan13CodesInACameraLikeFrame)
{
    const ZxingCodeReader reader;
    const QString link = QStringLiteral(R"({"title":"Caffè||Miscela","view":"item","id":"9","preset":"12"})");
    const auto qr = reader.read(drawCode(BarcodeFormat::QRCode, link, 300, 300));
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->text, link) << "UTF-8 text comes back whole";
    EXPECT_EQ(qr->symbology, Symbology::QrCode);

    // The last digit is the check digit: 28 from the odd places plus 3 * 25 from the even ones
    // makes 103, and 7 more reaches 110.
    const auto ean = reader.read(drawCode(BarcodeFormat::EAN13, QStringLiteral("8001234567897"), 400, 160));
    ASSERT_TRUE(ean);
    EXPECT_EQ(ean->text, "8001234567897");
    EXPECT_EQ(ean->symbology, Symbology::Ean13);

    // Only what was asked for is looked for; nothing in a blank frame.
    EXPECT_FALSE(ZxingCodeReader({Symbology::Ean13}).read(drawCode(BarcodeFormat::QRCode, link, 300, 300)));
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_FALSE(reader.read(blank));
    // A null image is a normal "nothing found", like the blank one.
    EXPECT_FALSE(reader.read(QImage()));
}

TEST(CodeReader, TheDemoCodesReadAsTheirContent)
{
    const ZxingCodeReader reader(Symbology::parseList(QStringLiteral("EAN13,EAN8,QR,CODE128")));
    const struct {
        const char* file;
        const char* text;
        int symbology;
    } table[] = {
        {"qr-item", R"({"title":"Pasta di semola||Formato 500 g","view":"item","id":"77","preset":"12"})", 64},
        {"qr-flylink", R"({"flylink":"PROMO24"})", 64},
        {"qr-url", "Scopri le offerte della settimana su https://www.selvor.it/offerte!", 64},
        {"qr-words", "Buona spesa da Selvor", 64},
        {"ean13-item", "8001234567897", 13},
        {"ean13-notice", "8007654321019", 13},
        {"ean13-unknown", "8000000000019", 13},
    };
    for (const auto& row : table) {
        const QImage image = demoCode(row.file);
        // Stops here on a missing picture, which would otherwise look like a code that can't be
        // read.
        ASSERT_FALSE(image.isNull()) << row.file;
        const auto code = reader.read(image);
        ASSERT_TRUE(code) << row.file;
        EXPECT_EQ(code->text, QString::fromUtf8(row.text)) << row.file;
        EXPECT_EQ(code->symbology, row.symbology) << row.file;
    }
}

} // namespace

/*
 * Finds one code in an image with zxing and returns its text and app symbology number. A single
 * table, kNumbers, serves both directions: formatsFor() turns the wanted numbers into zxing
 * formats at construction, and symbologyOf() turns the found format back into a number.
 */
#include "platform/desktop/ZxingCodeReader.h"

#include "platform/Scanner.h"

// Must stand before the include: it makes text() return UTF-8, which fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <utility>

namespace {

using ZXing::BarcodeFormat;

// zxing's formats and their ZBar numbers. Micro QR is a QR code to the app.
constexpr std::pair<BarcodeFormat, int> kNumbers[] = {
    {BarcodeFormat::Codabar, Symbology::Codabar},
    {BarcodeFormat::Code39, Symbology::Code39},
    {BarcodeFormat::Code93, Symbology::Code93},
    {BarcodeFormat::Code128, Symbology::Code128},
    {BarcodeFormat::DataBar, Symbology::DataBar},
    {BarcodeFormat::DataBarExpanded, Symbology::DataBarExpanded},
    {BarcodeFormat::EAN8, Symbology::Ean8},
    {BarcodeFormat::EAN13, Symbology::Ean13},
    {BarcodeFormat::ITF, Symbology::Interleaved2of5},
    {BarcodeFormat::PDF417, Symbology::Pdf417},
    {BarcodeFormat::QRCode, Symbology::QrCode},
    {BarcodeFormat::MicroQRCode, Symbology::QrCode},
    {BarcodeFormat::UPCA, Symbology::UpcA},
    {BarcodeFormat::UPCE, Symbology::UpcE},
};

} // namespace

// Book numbers have no row of their own, so a code sought as Isbn13 is reported as Ean13.
int ZxingCodeReader::symbologyOf(BarcodeFormat format)
{
    for (const auto& [f, number] : kNumbers)
        if (f == format)
            return number;
    return Symbology::None;
}

ZXing::BarcodeFormats ZxingCodeReader::formatsFor(const QList<int>& symbologies)
{
    ZXing::BarcodeFormats formats;
    // The search doesn't stop at the first match, since QrCode stands in two rows and must add
    // both QRCode and MicroQRCode.
    for (const auto& [f, number] : kNumbers)
        if (symbologies.isEmpty() || symbologies.contains(number))
            formats |= f;
    // Book numbers are printed as EAN-13 codes.
    if (symbologies.contains(Symbology::Isbn10) || symbologies.contains(Symbology::Isbn13))
        formats |= BarcodeFormat::EAN13;
    return formats;
}

ZxingCodeReader::ZxingCodeReader(const QList<int>& symbologies) : formats_(formatsFor(symbologies)) {}

CodeReaderFactory ZxingCodeReader::factory()
{
    return [](const QList<int>& symbologies) { return std::make_unique<ZxingCodeReader>(symbologies); };
}

std::optional<ScannedCode> ZxingCodeReader::read(const QImage& image) const
{
    // zxing takes an empty format set to mean every format, so a request with no matching format
    // must end here.
    if (image.isNull() || formats_.empty())
        return std::nullopt;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into grey, which must live until the read is done. Rows are padded to
    // four bytes, so a width of 101 has a stride of 104.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats_);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setMaxNumberOfSymbols(1);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    const int number = symbologyOf(result.format());
    if (number == Symbology::None)
        return std::nullopt;
    return ScannedCode{QString::fromStdString(result.text()), number};
}

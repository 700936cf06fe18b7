#pragma once

#include <ZXing/BarcodeFormat.h>

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

// A code read from an image.
struct ScannedCode {
    QString text;
    int symbology = 0; // the ZBar number (Symbology::)
};

// Reads one QR code or barcode from a camera frame or a still image with zxing-cpp,
// and numbers its symbology as ZBar does. Symbologies without a ZBar number (Aztec,
// Data Matrix, MaxiCode) are not looked for.
class CodeReader {
public:
    // The symbologies to look for (ZBar numbers); empty: every one that has a number.
    explicit CodeReader(const QList<int>& symbologies = {});

    // The first code found, or nullopt. Any image format; it is read as grey levels.
    std::optional<ScannedCode> read(const QImage& image) const;

    // The ZBar number of a zxing format; 0 for formats without one.
    static int symbologyOf(ZXing::BarcodeFormat format);
    // The zxing formats that give these numbers (empty list: all that give one).
    static ZXing::BarcodeFormats formatsFor(const QList<int>& symbologies);

private:
    ZXing::BarcodeFormats formats_;
};

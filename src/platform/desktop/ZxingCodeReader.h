#pragma once

#include "platform/CodeReader.h"

#include <ZXing/BarcodeFormat.h>

// Reads one QR code or barcode from a camera frame or a still image with zxing-cpp,
// and numbers its symbology as ZBar does. Symbologies without a ZBar number (Aztec,
// Data Matrix, MaxiCode) are not looked for. Part of the codes module.
class ZxingCodeReader final : public CodeReader {
public:
    // The symbologies to look for (ZBar numbers); empty: every one that has a number.
    explicit ZxingCodeReader(const QList<int>& symbologies = {});

    // Any image format; it is read as grey levels.
    std::optional<ScannedCode> read(const QImage& image) const override;

    // Readers made in this process (what tests and the module's entry give).
    static CodeReaderFactory factory();

    // The ZBar number of a zxing format; 0 for formats without one.
    static int symbologyOf(ZXing::BarcodeFormat format);
    // The zxing formats that give these numbers (empty list: all that give one).
    static ZXing::BarcodeFormats formatsFor(const QList<int>& symbologies);

private:
    ZXing::BarcodeFormats formats_;
};

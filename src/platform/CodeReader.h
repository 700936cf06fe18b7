#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A code read from an image.
struct ScannedCode {
    QString text;
    int symbology = 0; // the ZBar number (Symbology::)
};

// Reads one QR code or barcode from a camera frame or a still image. The desktop's
// reader (zxing-cpp, ZxingCodeReader) lives in the codes module, loaded with the
// first scan, so its library costs the start nothing.
class CodeReader {
public:
    virtual ~CodeReader() = default;
    // The first code found, or nullopt. Any image format.
    virtual std::optional<ScannedCode> read(const QImage& image) const = 0;
};

// Makes a reader that looks for these symbologies (ZBar numbers; empty: every one that
// has a number); nullptr when there is none to be had.
using CodeReaderFactory = std::function<std::unique_ptr<CodeReader>(const QList<int>& symbologies)>;

#pragma once

#include <QString>

#include <array>

// The coder of the app's text cipher: Base64-style groups over an alphabet of the
// app's own (positions 0-63 digits, 64 the pad character), shared with the server.
// Works on UTF-16 code units; a unit above 255 yields digit positions past the
// alphabet, which emit nothing (so such text does not come back). Decoding text
// that this coder did not make gives some characters, never an error.
class Base64 {
public:
    explicit Base64(const QString& alphabet);

    // `encoded`: the result is re-expressed as the UTF-8 bytes of its characters, one
    // character per byte (no change for an ASCII alphabet).
    QString encode(const QString& text, bool encoded = false) const;
    // `encoded`: byte characters are first read back as UTF-8.
    QString decode(const QString& text, bool encoded = false) const;

    static constexpr int PAD = 64;

private:
    int valueOf(QChar c) const;

    QString alphabet_;
    std::array<qint16, 128> ascii_{}; // position of an ASCII character, -1 when absent
};

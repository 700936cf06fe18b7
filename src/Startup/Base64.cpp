/*
 * Turns groups of three code units into four alphabet positions and back, with shifts and masks
 * alone. The constructor builds a table for ASCII characters that decoding reads through
 * valueOf(), while other characters are searched for in the alphabet. The optional byte form wraps
 * the result of encode() and is undone before decode() starts.
 */
#include "Startup/Base64.h"

#include <QByteArray>

namespace {

QString asByteChars(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    // The step through unsigned char matters where char is signed: byte 0xC3 must become U+00C3,
    // not U+FFC3.
    for (const char b : utf8)
        out += QChar(static_cast<char16_t>(static_cast<unsigned char>(b)));
    return out;
}

QString fromByteChars(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text; // not byte characters: leave as they are
        bytes += static_cast<char>(c.unicode());
    }
    return QString::fromUtf8(bytes);
}

} // namespace

Base64::Base64(const QString& alphabet) : alphabet_(alphabet)
{
    ascii_.fill(-1);
    for (qsizetype i = 0; i < alphabet_.size(); ++i) {
        const char16_t u = alphabet_.at(i).unicode();
        // The first position wins for a repeated character, as it does with indexOf() for the
        // others.
        if (u < 128 && ascii_[u] < 0)
            ascii_[u] = static_cast<qint16>(i);
    }
}

int Base64::valueOf(QChar c) const
{
    const char16_t u = c.unicode();
    if (u < 128)
        return ascii_[u] < 0 ? 0 : ascii_[u];
    const int i = static_cast<int>(alphabet_.indexOf(c));
    return i < 0 ? 0 : i; // outside the alphabet: any value will do, 0 keeps it in range
}

QString Base64::encode(const QString& text, bool encoded) const
{
    QString out;
    out.reserve((text.size() + 2) / 3 * 4);
    const auto put = [&](quint32 d) {
        // Positions past the end emit nothing: a first unit of 1024 gives d1 = 256, beyond a
        // 65-character alphabet.
        if (d < static_cast<quint32>(alphabet_.size()))
            out += alphabet_.at(static_cast<qsizetype>(d));
    };
    for (qsizetype i = 0; i < text.size(); i += 3) {
        const quint32 c1 = text.at(i).unicode();
        const bool has2 = i + 1 < text.size();
        const bool has3 = i + 2 < text.size();
        const quint32 c2 = has2 ? text.at(i + 1).unicode() : 0;
        const quint32 c3 = has3 ? text.at(i + 2).unicode() : 0;
        // Units 77, 97, 110 give positions 19, 22, 5, 46.
        const quint32 d1 = c1 >> 2;
        const quint32 d2 = ((c1 & 3) << 4) | (c2 >> 4);
        quint32 d3 = ((c2 & 15) << 2) | (c3 >> 6);
        quint32 d4 = c3 & 63;
        // One leftover unit gives two digits and two pads, two units give three digits and one
        // pad.
        if (!has2)
            d3 = d4 = PAD;
        else if (!has3)
            d4 = PAD;
        put(d1);
        put(d2);
        put(d3);
        put(d4);
    }
    return encoded ? asByteChars(out) : out;
}

QString Base64::decode(const QString& input, bool encoded) const
{
    const QString text = encoded ? fromByteChars(input) : input;
    QString out;
    out.reserve(text.size() / 4 * 3 + 3);
    // Positions past the end read as 0, not as PAD, so a cut-off last group still emits three
    // characters.
    const auto at = [&](qsizetype i) { return i < text.size() ? valueOf(text.at(i)) : 0; };
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const quint32 e1 = static_cast<quint32>(at(i));
        const quint32 e2 = static_cast<quint32>(at(i + 1));
        const quint32 e3 = static_cast<quint32>(at(i + 2));
        const quint32 e4 = static_cast<quint32>(at(i + 3));
        // The reverse of encode(): 19, 22, 5, 46 give 77, 97, 110 again.
        const quint32 c1 = (e1 << 2) | (e2 >> 4);
        const quint32 c2 = ((e2 & 15) << 4) | (e3 >> 2);
        const quint32 c3 = ((e3 & 3) << 6) | e4;
        out += QChar(static_cast<char16_t>(c1 & 0xFFFF));
        // A pad stands for a unit that was not there; emitting it would append a stray character.
        if (e3 != PAD)
            out += QChar(static_cast<char16_t>(c2 & 0xFFFF));
        if (e4 != PAD)
            out += QChar(static_cast<char16_t>(c3 & 0xFFFF));
    }
    return out;
}

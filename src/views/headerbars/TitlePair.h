#pragma once

#include <QString>

// The header text of a screen: a title, optionally followed by "||" and a subtitle.
namespace TitlePair {

struct Parts {
    QString title;
    QString subtitle; // "" when there is none
};

// Splits at every "||": the first part is the title, the second the subtitle; any
// further parts are dropped.
Parts split(const QString& text);

// The two texts joined again, as a favourite stores them to reopen with both lines.
QString join(const QString& title, const QString& subtitle);

// Characters as the user sees them: an accented letter written with a combining mark,
// an emoji or any surrogate pair counts as one.
int length(const QString& text);

// The text cut to `limit` characters (as length() counts them) and followed by "...",
// when it is longer; otherwise unchanged. A cut never splits a character.
QString cut(const QString& text, int limit);

// The first `count` characters (as length() counts them).
QString left(const QString& text, int count);

} // namespace TitlePair

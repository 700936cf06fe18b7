/*
 * Splits, joins and shortens header texts, counting by grapheme so that a cut falls between
 * characters the user sees.
 */
#include "views/headerbars/TitlePair.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace TitlePair {

namespace {
const QString kSeparator = QStringLiteral("||");
const QString kEllipsis = QStringLiteral("...");
} // namespace

Parts split(const QString& text)
{
    const QStringList parts = text.split(kSeparator);
    Parts out;
    // value() gives an empty string beyond the end of the list, so "A" yields no subtitle, while
    // "A||B||C" yields "A" and "B".
    out.title = parts.value(0);
    out.subtitle = parts.value(1);
    return out;
}

QString join(const QString& title, const QString& subtitle) { return title + kSeparator + subtitle; }

int length(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 past the last boundary, which ends the count.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString left(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

QString cut(const QString& text, int limit)
{
    if (length(text) <= limit)
        return text;
    // The dots come on top of the limit: "abcdef" cut to 3 becomes "abc...", six characters long.
    return left(text, limit) + kEllipsis;
}

} // namespace TitlePair

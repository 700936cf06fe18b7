/*
 * Replaces registered values in a text with a mark. add() and addWord() store each value with its
 * percent-encoded forms in one of two lists; apply() replaces the first list's entries anywhere,
 * then the second's only where a match stands alone. personalName() and length() use no stored
 * values.
 */
#include "runtime/Redaction.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// The value and the forms a query or a form body gives it.
QStringList forms(const QString& value)
{
    QStringList out{value};
    for (const QString& encoded : {QString::fromLatin1(QUrl::toPercentEncoding(value)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(value, "@"))})
        if (!out.contains(encoded))
            out << encoded;
    return out;
}

void insertLongestFirst(QStringList& list, const QString& value)
{
    // An empty text is found at every position, so it must not enter the lists.
    if (value.isEmpty())
        return;
    for (const QString& form : forms(value))
        if (!list.contains(form))
            list << form;
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

// A position before the start or past the end is no word character, so a match at the edge of the
// text can stand alone.
bool wordChar(const QString& text, qsizetype at)
{
    return at >= 0 && at < text.size() && text.at(at).isLetterOrNumber();
}

} // namespace

void Redaction::add(const QString& value)
{
    insertLongestFirst(anywhere_, value);
}

void Redaction::addWord(const QString& value)
{
    insertLongestFirst(words_, value);
}

QString Redaction::apply(QString text) const
{
    for (const QString& s : anywhere_)
        text.replace(s, MARK);
    for (const QString& s : words_) {
        qsizetype from = 0;
        while ((from = text.indexOf(s, from)) >= 0) {
            if (wordChar(text, from - 1) || wordChar(text, from + s.size())) {
                from += s.size();
                continue;
            }
            text.replace(from, s.size(), MARK);
            // Goes on behind the mark; otherwise a stored word "redacted" would be found inside it
            // again and again without end.
            from += MARK.size();
        }
    }
    return text;
}

bool Redaction::personalName(const QString& variable)
{
    static const QSet<QString> names = {
        QStringLiteral("appkey"),   QStringLiteral("pw"),           QStringLiteral("password"),
        QStringLiteral("webtoken"), QStringLiteral("token"),        QStringLiteral("servicetoken"),
        QStringLiteral("appinfo"),  QStringLiteral("deviceid"),     QStringLiteral("username"),
        QStringLiteral("email"),    QStringLiteral("u"),            QStringLiteral("userid"),
        QStringLiteral("code"),     QStringLiteral("barcode"),      QStringLiteral("userbarcode"),
        QStringLiteral("search"), // what the user typed
    };
    // The set holds lower-case names and is searched for the whole name: "UserID" matches,
    // "userid2" doesn't.
    return names.contains(variable.toLower());
}

QString Redaction::length(const QString& text)
{
    return QStringLiteral("%1 characters").arg(text.size());
}

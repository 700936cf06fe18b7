#pragma once

#include <QString>
#include <QStringList>

// Takes personal values out of what the app prints (debug lines, Qt's own messages,
// the trace) before it leaves the process: tokens, ids, e-mail, passwords, card
// numbers. A value the app holds is replaced by "[redacted]" wherever it appears, as it
// is or percent-encoded ("@" encoded or not); a short id only where it stands alone,
// so that "55" goes in "u=55" but "1550" stays. What the app can't know in advance
// (a scanned or typed text, a push payload) is never passed here: its caller prints
// lengths() instead.
class Redaction {
public:
    static inline const QString MARK = QStringLiteral("[redacted]");

    // Replaced wherever it appears (longest first, so that one inside another goes whole).
    void add(const QString& value);
    // Replaced where it stands alone: not inside a longer run of letters and digits.
    void addWord(const QString& value);

    QString apply(QString text) const;
    bool empty() const { return anywhere_.isEmpty() && words_.isEmpty(); }

    // Whether a request variable of this name carries a secret or personal data.
    static bool personalName(const QString& variable);
    // "N characters": how a text from outside the app is printed.
    static QString length(const QString& text);

private:
    QStringList anywhere_;
    QStringList words_;
};

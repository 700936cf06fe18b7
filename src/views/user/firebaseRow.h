#pragma once

#include "views/user/InfoElement.h"

#include <QString>

// The diagnostics element of the analytics back end (a link element whose layout is
// "firebaseRow"): each time it is first shown it initialises the back end through the
// platform's analytics client (one that is already running counts as started) and
// shows in Firebase_TF the options it runs with, the API key masked, or why there are
// none. No tap; nothing of it is logged.
class firebaseRow : public InfoElement {
public:
    explicit firebaseRow(Initialize& app) : InfoElement(app, QStringLiteral("firebaseRow")) {}

    static inline const QString NotSupported = QStringLiteral("Firebase is not supported");
    static inline const QString CheckConfiguration = QStringLiteral("Check Firebase conifguration");

    // A key as the row shows it: a mask and at most its last four characters (fewer for
    // short ones); "" stays "".
    static QString maskedKey(const QString& key);

protected:
    void layout() override;

private:
    QString backEndText() const;
};

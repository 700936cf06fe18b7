#pragma once

#include "runtime/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The ids that tell alert options apart. Labels come from the server and may be
// equal to each other or to an event of the app, so nothing acts on a label: an
// option acts, and is announced on the stage, by its id (the event's type).
namespace AlertOptionIds {
inline const QString CloseUnderstood = QStringLiteral("Alert_close_understood");
inline const QString ExitCancel = QStringLiteral("Alert_exit_cancel");
inline const QString ExitConfirm = QStringLiteral("Alert_exit_confirm");
inline const QString NavigateCancel = QStringLiteral("Alert_navigate_cancel");
inline const QString NavigateOpen = QStringLiteral("Alert_navigate_open");
inline const QString UpdateLater = QStringLiteral("Alert_update_later");
inline const QString UpdateNow = QStringLiteral("Alert_update_now");
inline const QString GdprDecline = QStringLiteral("Alert_gdpr_decline");
inline const QString GdprAccept = QStringLiteral("Alert_gdpr_accept");
inline const QString GdprPrivacy = QStringLiteral("Alert_gdpr_privacy");
inline const QString GeoUnderstood = QStringLiteral("Alert_geosettings_understood");
} // namespace AlertOptionIds

struct AlertOption {
    QString id;    // one of AlertOptionIds
    QString label; // shown, never acted on
};

// What an alert shows: the alert page receives it (as JSON) in its screen's
// staticContents; a system dialog is built from it.
struct AlertContents {
    // Which alert this is (Messages numbers the alerts it opens; 0: one it did not
    // open, which answers nobody).
    quint64 serial = 0;
    QString title;
    QString message; // HTML
    bool cancelable = false;
    QString action;               // "close", "exit", "navigate", "update", "gdpr", "geosettings"
    QList<AlertOption> options;   // by index, at most three
    QString externalUrl;          // "navigate", "update" and "gdpr" only

    // Option 2 ("gdpr" only) opens the address and leaves the alert up; the others close it.
    static bool closes(int index) { return index == 0 || index == 1; }
    // Whether the option opens externalUrl after it has acted.
    bool opensUrl(int index) const;

    // The record the alert page reads: alertId (the serial), title, message,
    // cancelable, action, options (labels), optionIds and externalUrl.
    QJsonObject toJson() const;
    static AlertContents fromJson(const QJsonObject& json);

    // Built from the arguments of an alert and the configuration: options from the
    // user texts (`userText`, capitals: Conf::userText) and parameters (`params`,
    // lower case); the store page by the system persona. An unknown action has no
    // options. An option that closes the alert whose text is missing takes the app's
    // own text, so that every alert can be closed by a button; the privacy link of
    // "gdpr" keeps its place with an empty label. A "navigate" address that is not
    // http or https is not offered: the alert then has its cancel option alone.
    using TextLookup = std::function<QString(const QString& key)>;
    static AlertContents build(const QString& action, const QString& title, const QString& message, bool cancelable,
                               const QString& otherOptions, const TextLookup& userText, const Record& params,
                               bool android);
};

namespace AlertText {
// Every shortest run from "<" to ">" removed, for the plain text of a system dialog.
QString stripTags(const QString& html);
} // namespace AlertText

namespace AppVersion {
// The first three parts of a dotted version as numbers (missing parts are 0);
// nullopt when it is empty or a part isn't a whole number.
std::optional<QList<int>> parse(const QString& version);
// True only when `server` is a readable version newer than `app`.
bool serverIsNewer(const QString& app, const QString& server);
// The update message with every "[[[SRV_VERSION]]]" and "[[[APP_VERSION]]]" filled in.
QString fillMessage(QString message, const QString& server, const QString& app);
} // namespace AppVersion

/*
 * Builds the content of an alert from an action name, carries it to and from JSON, and compares
 * dotted version numbers. build() takes the buttons for the action from specsFor(), fills their
 * labels from the language texts or the parameters, and then sets the external address. Button
 * order is shared knowledge: opensUrl() answers by index, so it must agree with the order in
 * specsFor(). The version helpers work on their own, as does the tag stripping.
 */
#include "Startup/AlertContents.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// One button before its label is looked up; build() dereferences id when it makes the option. A
// null fallback lets the label stay empty.
struct OptionSpec {
    const QString* id;
    const char* key;
    bool fromLanguage;    // Conf.Language (capitals) or Conf.Params (lower case)
    const char* fallback; // the app's own text when the server's is missing (UTF-8)
};

// The order of each list is the button order, and opensUrl() depends on it. An action not listed
// gives no buttons.
QList<OptionSpec> specsFor(const QString& action)
{
    using namespace AlertOptionIds;
    if (action == QLatin1String("close"))
        return {{&CloseUnderstood, "UNDERSTOOD", true, "Ho capito"}};
    if (action == QLatin1String("exit"))
        return {{&ExitCancel, "CANCEL", true, "Annulla"}, {&ExitConfirm, "OK", true, "OK"}};
    if (action == QLatin1String("navigate"))
        return {{&NavigateCancel, "CANCEL", true, "Annulla"}, {&NavigateOpen, "OPEN", true, "Apri"}};
    if (action == QLatin1String("update"))
        return {{&UpdateLater, "LATER", true, "Più tardi"}, {&UpdateNow, "UPDATE_NOW", true, "Aggiorna"}};
    if (action == QLatin1String("gdpr"))
        return {{&GdprDecline, "gdpr_decline", false, "Rifiuta"},
                {&GdprAccept, "gdpr_accept", false, "Accetta"},
                {&GdprPrivacy, "gdpr_url_text", false, nullptr}};
    if (action == QLatin1String("geosettings"))
        return {{&GeoUnderstood, "UNDERSTOOD", true, "Ho capito"}};
    return {};
}

} // namespace

// The index counts from 0 in the order of specsFor(): for "gdpr" 2 is the privacy button, for
// "navigate" and "update" 1 is the confirming one.
bool AlertContents::opensUrl(int index) const
{
    if (action == QLatin1String("gdpr"))
        return index == 2;
    if (action == QLatin1String("navigate") || action == QLatin1String("update"))
        return index == 1;
    return false;
}

QJsonObject AlertContents::toJson() const
{
    // Labels and ids travel as two parallel arrays, so position i in both must describe the same
    // button.
    QJsonArray labels, ids;
    for (const auto& o : options) {
        labels.append(o.label);
        ids.append(o.id);
    }
    return QJsonObject{{QStringLiteral("alertId"), double(serial)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("cancelable"), cancelable},
                       {QStringLiteral("action"), action},
                       {QStringLiteral("options"), labels},
                       {QStringLiteral("optionIds"), ids},
                       {QStringLiteral("externalUrl"), externalUrl}};
}

AlertContents AlertContents::fromJson(const QJsonObject& json)
{
    AlertContents c;
    const double id = json.value(QStringLiteral("alertId")).toDouble(0);
    // A missing, non-numeric or negative id becomes 0.
    c.serial = id > 0 ? quint64(id) : 0;
    c.title = Loose::text(json.value(QStringLiteral("title")));
    c.message = Loose::text(json.value(QStringLiteral("message")));
    c.cancelable = json.value(QStringLiteral("cancelable")).toBool();
    c.action = Loose::text(json.value(QStringLiteral("action")));
    c.externalUrl = Loose::text(json.value(QStringLiteral("externalUrl")));
    const QJsonArray labels = json.value(QStringLiteral("options")).toArray();
    const QJsonArray ids = json.value(QStringLiteral("optionIds")).toArray();
    // The labels decide how many options are read, three at most. When ids is shorter, at() yields
    // an undefined value and the label is still kept.
    for (qsizetype i = 0; i < labels.size() && i < 3; ++i)
        c.options.append({Loose::text(ids.at(i)), Loose::text(labels.at(i))});
    return c;
}

AlertContents AlertContents::build(const QString& action, const QString& title, const QString& message,
                                   bool cancelable, const QString& otherOptions, const TextLookup& userText,
                                   const Record& params, bool android)
{
    AlertContents c;
    c.title = title;
    c.message = message;
    c.cancelable = cancelable;
    c.action = action;
    for (const auto& spec : specsFor(action)) {
        const QString key = QString::fromLatin1(spec.key);
        // An empty userText function must not be called, so it counts as a missing text and the
        // fallback applies.
        QString label = spec.fromLanguage ? (userText ? userText(key) : QString()) : params.str(key);
        if (label.trimmed().isEmpty() && spec.fallback)
            label = QString::fromUtf8(spec.fallback);
        // An option is added even when its label is empty, which keeps the later indexes in place.
        c.options.append({*spec.id, label});
    }
    if (action == QLatin1String("navigate")) {
        // Only a web address can be opened from here (it may come from a scanned code).
        const QUrl url(otherOptions.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            c.externalUrl = otherOptions.trimmed();
        else
            c.options.resize(1);
    }
    else if (action == QLatin1String("update"))
        c.externalUrl = params.str(android ? QStringLiteral("google_play_app_url") : QStringLiteral("app_store_app_url"));
    else if (action == QLatin1String("gdpr"))
        c.externalUrl = params.str(QStringLiteral("gdpr_url"));
    return c;
}

QString AlertText::stripTags(const QString& html)
{
    // Only complete tags go: "<b>Hi</b> &amp;" becomes "Hi &amp;", and a "<" with no ">" after it
    // stays.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString plain = html;
    plain.remove(tag);
    return plain;
}

std::optional<QList<int>> AppVersion::parse(const QString& version)
{
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    QList<int> numbers;
    for (qsizetype i = 0; i < 3; ++i) {
        if (i >= parts.size()) {
            numbers.append(0);
            continue;
        }
        // Nine digits at most keep toInt() within a 32-bit int. Empty parts and suffixes such as
        // "2-beta" reject the whole version.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
        if (!digits.match(parts.at(i)).hasMatch())
            return std::nullopt;
        numbers.append(parts.at(i).toInt());
    }
    return numbers;
}

// Compares numbers, not text: 1.10.0 is newer than 1.9.3 because 10 > 9. Equal versions, or one
// that can't be parsed, give false.
bool AppVersion::serverIsNewer(const QString& app, const QString& server)
{
    const auto a = parse(app);
    const auto s = parse(server);
    if (!a || !s)
        return false;
    return *s > *a; // part by part, lexicographic on the numbers
}

QString AppVersion::fillMessage(QString message, const QString& server, const QString& app)
{
    message.replace(QStringLiteral("[[[SRV_VERSION]]]"), server);
    message.replace(QStringLiteral("[[[APP_VERSION]]]"), app);
    return message;
}

/*
 * Turns screen views and content events into analytics events, each one gated on consent. The
 * track methods first ask mayRecord, which also brings the service's collection state in line with
 * the current consent. On false they call refuse and the event is dropped, not queued; on true
 * they hand it to log, which shortens the values and sends them.
 */
#include "Startup/Stats.h"

#include "Initialize.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Messages.h"

#include <QJsonValue>

namespace {

// Cuts to the service's limit without splitting a surrogate pair.
QString cut(const QString& text, int max)
{
    if (text.size() <= max)
        return text;
    // Sizes count UTF-16 units, so a character outside the basic plane takes two. With max 5 and
    // such a pair at units 5 and 6, the cut falls back to 4 units rather than keep half a
    // character.
    int n = max;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

bool consentGiven(const Initialize& app)
{
    // Without Defaults, consent counts as not given.
    const Defaults* d = app.get<Defaults>();
    return d && d->gdprEnabled;
}

} // namespace

Stats::Stats(Initialize& app) : app_(app) {}

QString Stats::buildProperty() const
{
    // A missing Dev or an empty deviceOs falls back to the configured OPERATING_SYSTEM.
    const Dev* dev = app_.get<Dev>();
    const QString os = dev && !dev->deviceOs.isEmpty() ? dev->deviceOs : app_.config().OPERATING_SYSTEM;
    return os + QLatin1Char('-') + AppConfig::appVersion();
}

void Stats::enableCollection()
{
    Analytics* analytics = app_.platform().analytics.get();
    if (!analytics || !consentGiven(app_)) {
        if (analytics)
            analytics->setCollectionEnabled(false);
        collectionEnabled = false;
        return;
    }
    analytics->setCollectionEnabled(true);
    analytics->setUserProperty(QStringLiteral("Build"),
                               cut(buildProperty(), RecordingAnalytics::kMaxPropertyValueLength));
    collectionEnabled = true;
}

bool Stats::mayRecord()
{
    // A true result also means that the analytics service exists; log relies on this and uses the
    // pointer without a check of its own.
    Analytics* analytics = app_.platform().analytics.get();
    if (!analytics)
        return false;
    if (!consentGiven(app_)) {
        // Consent withdrawn: stop collecting at once.
        if (collectionEnabled || analytics->collectionEnabled()) {
            // Either flag is enough to get here, so the service is switched off even when only its
            // own state still says it is collecting.
            analytics->setCollectionEnabled(false);
            collectionEnabled = false;
        }
        return false;
    }
    // Consent came after the last screen request: collect from this record on.
    if (!collectionEnabled)
        enableCollection();
    return true;
}

void Stats::refuse()
{
    const Defaults* d = app_.get<Defaults>();
    const QString status = d ? d->gdprStatus : QString();
    if (Messages* messages = app_.get<Messages>())
        messages->checkGdpr(status);
    else
        app_.debug(QStringLiteral("application"), QStringLiteral("analytics: no consent, nothing recorded"));
}

void Stats::log(const QString& event, const QList<QPair<QString, QString>>& params)
{
    AnalyticsParams cutParams;
    // Only values are cut; keys go out as given.
    for (const auto& [key, value] : params)
        cutParams.append({key, cut(value, RecordingAnalytics::kMaxValueLength)});
    app_.platform().analytics->logEvent(event, cutParams);
}

void Stats::trackScreenView(const QString& /*build*/, const QString& name, const QString& view, const QString& id)
{
    if (!mayRecord()) {
        refuse();
        return;
    }
    log(ScreenViewEvent, {{QStringLiteral("screen_name"), name + QLatin1Char(' ') + view + QLatin1String("  ") + id},
                          {QStringLiteral("screen_class"), view}});
}

void Stats::trackEvent(const QString& category, const QString& action, const QString& label, double value)
{
    if (!mayRecord()) {
        refuse();
        return;
    }
    log(SelectContentEvent, {{QStringLiteral("item_category"), category},
                             {QStringLiteral("character"), action},
                             {QStringLiteral("item_name"), label},
                             {QStringLiteral("value"), Loose::text(QJsonValue(value))}});
}

void Stats::trackPageView(const QString& view)
{
    if (!mayRecord()) {
        refuse();
        return;
    }
    log(ScreenViewEvent, {{QStringLiteral("screen_name"), view}});
}

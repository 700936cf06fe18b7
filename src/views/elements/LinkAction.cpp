/*
 * Turns a navigation record into an action that can run many times. The constructor gathers the
 * arguments once, and run() only reads them, choosing by targetView between nothing, an outside
 * address and a screen. Services are looked up at each tap, and one that isn't there is skipped.
 */
#include "views/elements/LinkAction.h"

#include "Initialize.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "display/Stage.h"
#include "platform/UrlOpener.h"

#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");

void copyKey(const Record& from, const QString& fromKey, Record& to, const QString& toKey)
{
    // A missing key is not written at all, so the target record doesn't gain an empty entry for
    // it.
    if (from.contains(fromKey))
        to.set(toKey, from.value(fromKey));
}

} // namespace

LinkAction::LinkAction(const Record& nav, const Record& presetOverride)
{
    targetView_ = nav.str(QStringLiteral("targetView"));
    copyKey(nav, QStringLiteral("target_headerbar_title"), screenGroup, QStringLiteral("name"));
    for (const char* key : {"targetView", "targetViewId", "systemCall", "target_cat_title_override",
                            "target_cat_image_override", "target_cat_description_override", "preset"})
        copyKey(nav, QLatin1String(key), screenGroup, QLatin1String(key));
    // Assigned after the copying above, so the arguments carry all the keys gathered there.
    ctaArguments.screen = screenGroup;
    ctaArguments.elements = QJsonObject();
    ctaArguments.preset_override = presetOverride;
    const QJsonValue back = nav.value(QStringLiteral("canGoBack"));
    // Only the JSON string "0" forbids going back; the number 0, false or a missing key leave it
    // allowed.
    canGoBack = !(back.isString() && back.toString() == QLatin1String("0"));
    screenParams = nav.isEmpty(QStringLiteral("screenParams")) ? QString() : nav.str(QStringLiteral("screenParams"));
    if (external() && !nav.isEmpty(QStringLiteral("externalUrl")))
        externalUrl = nav.str(QStringLiteral("externalUrl"));
}

QString LinkAction::openableUrl(const Initialize& app) const
{
    // Without an address there is nothing to open, and no screen has a body for it.
    if (externalUrl.isEmpty()) {
        app.debug(kApplication, QStringLiteral("an outside link without an address does nothing"));
        return {};
    }
    if (!UrlOpener::allowed(externalUrl)) {
        // Names only the scheme, which keeps the full address out of the message; an address
        // without a scheme shows as empty quotes.
        app.debug(kApplication, QStringLiteral("refused to open an outside link with scheme \"%1\"")
                                    .arg(QUrl(externalUrl.trimmed()).scheme()));
        return {};
    }
    return externalUrl;
}

void LinkAction::run(Initialize& app, const NodePtr& caller, const QString& fromScreen) const
{
    if (inert())
        return;
    if (external()) {
        // Checked before the event is sent, so a refused address isn't counted as opened.
        if (openableUrl(app).isEmpty())
            return;
        if (Stats* stats = app.get<Stats>())
            stats->trackEvent(QStringLiteral("External URL"), externalUrl,
                              QStringLiteral("[ From: ") + fromScreen + QStringLiteral(" ]"));
        if (UrlOpener* urls = app.platform().urls.get())
            urls->open(externalUrl);
        return;
    }
    // Any other targetView ends up here, an empty one included.
    if (Screens* screens = app.get<Screens>())
        screens->getScreen(ctaArguments, app.get<Stage>(), false, false, caller, QString(), canGoBack, screenParams);
}

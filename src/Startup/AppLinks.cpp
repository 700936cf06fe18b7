/*
 * Turns links from texts, flylinks and callers into a server call, a screen or an outside address.
 * A tapped text link first has its app data cut out by fromHyperlink, and a flylink id is
 * exchanged at the server for a link; both then pass through parseAppLink. That makes the link's
 * API call first, if there is one, and lets navigateAppLink open the view only after the call has
 * succeeded. Refused or failed links end in a debug line. Answers that arrive after the Helper has
 * gone are dropped through alive_.
 */
#include "Startup/AppLinks.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Effects.h"
#include "Startup/Helper.h"
#include "Startup/NavigationPort.h"
#include "Startup/Stats.h"
#include "display/TextField.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

namespace {

const QString kChannel = QStringLiteral("application");
const QString kMarker = QStringLiteral("appdata=");

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    // Other schemes have no known default. Two addresses without a port then still compare equal
    // on -1.
    return -1;
}

// A field that must be a text or a number (ids come as either); anything else is
// unusable and reads as absent.
std::optional<QString> scalarText(const QJsonValue& v)
{
    // Booleans, null, lists, records and missing fields all give nullopt, so callers can tell an
    // unusable field from an empty text.
    if (v.isString() || v.isDouble())
        return Loose::text(v);
    return std::nullopt;
}

QString schemeOf(const QString& address)
{
    // Debug lines name only the scheme of a refused address, not the address itself. A relative
    // one shows as "(none)".
    const QString scheme = QUrl(address.trimmed()).scheme();
    return scheme.isEmpty() ? QStringLiteral("(none)") : scheme;
}

} // namespace

std::optional<Record> AppLinks::parse(const QString& link, QString* why)
{
    if (link.trimmed().isEmpty()) {
        if (why)
            *why = QStringLiteral("empty");
        return std::nullopt;
    }
    QJsonParseError error;
    // The parser works on UTF-8 bytes, so the offset reported below counts bytes and can differ
    // from the character position when the link has accented letters.
    const QJsonDocument doc = QJsonDocument::fromJson(link.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (why)
            *why = QStringLiteral("not JSON (%1 at %2)").arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    // Valid JSON isn't enough: a list such as [1] parses without error but has no fields to read.
    if (!doc.isObject()) {
        if (why)
            *why = QStringLiteral("not a record");
        return std::nullopt;
    }
    return Record(doc.object());
}

std::optional<QString> AppLinks::fromHyperlink(const QString& target)
{
    const qsizetype at = target.indexOf(kMarker);
    if (at < 0)
        return std::nullopt;
    // Whatever stands before the marker is ignored, and a second marker ends the link. "x
    // appdata={|view|:|system|}appdata=y" gives {"view":"system"}.
    QString link = target.mid(at + kMarker.size());
    if (const qsizetype next = link.indexOf(kMarker); next >= 0)
        link.truncate(next);
    // Links inside texts write "|" where JSON needs a quotation mark. Every bar is replaced, so a
    // value in such a link can't contain one.
    link.replace(QLatin1Char('|'), QLatin1Char('"'));
    return link;
}

bool AppLinks::sameOrigin(const QUrl& a, const QUrl& b)
{
    // Without a host there is no origin to compare, so two such addresses don't count as equal.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    const QString sa = a.scheme().toLower(), sb = b.scheme().toLower();
    // A missing port is read as the scheme's default: https without a port equals https with port
    // 443, but not https with port 8443.
    return sa == sb && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(sa)) == b.port(defaultPort(sb));
}

QString AppLinks::settingsScreen(const Record& params)
{
    const QString id = params.str(QStringLiteral("settings_screen"));
    // "settings_screen" wins; "mainpage_settings_screen" is read only when the first is empty.
    return id.isEmpty() ? params.str(QStringLiteral("mainpage_settings_screen")) : id;
}

std::optional<HttpRequest> AppLinks::apiCall(const Record& link, const AppConfig& config, const Defaults* defaults,
                                             QString* why)
{
    const auto fail = [why](const QString& reason) -> std::optional<HttpRequest> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const std::optional<QString> address = scalarText(link.value(QStringLiteral("apicall")));
    if (!address)
        return fail(QStringLiteral("the API call address is not a text"));
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into
    // something the link didn't say.
    QUrl url(address->trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The transport would also read files and other schemes: only the web goes.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return fail(QStringLiteral("refused an API call address with scheme ") + schemeOf(*address));

    FormVars vars;
    const QJsonValue given = link.value(QStringLiteral("vars"));
    if (given.isArray()) {
        for (const QJsonValue& entry : given.toArray()) {
            // toObject gives an empty record for an entry that isn't one, so the name can be read
            // before the entry's kind is tested.
            const std::optional<QString> name = scalarText(entry.toObject().value(QStringLiteral("name")));
            if (!entry.isObject() || !name || name->isEmpty())
                continue; // an entry without a name says nothing to send
            vars.append({*name, Loose::text(entry.toObject().value(QStringLiteral("value")))});
        }
    } else if (!Loose::isEmpty(given) && !given.isUndefined() && !given.isNull()) {
        // Missing, null or empty vars mean there is nothing to send. Any other value that isn't a
        // list stops the call, so it never goes out with part of its data lost.
        return fail(QStringLiteral("its vars are not a list"));
    }

    // Only the app's own server receives the app key, groups and user id; a call to another origin
    // carries just what the link gave.
    if (sameOrigin(url, QUrl(config.DOMAIN_ROOT))) {
        // The app's own values win over the link's, wherever the link put them.
        const QStringList appVars{QStringLiteral("appkey"), QStringLiteral("l"), QStringLiteral("u")};
        vars.removeIf([&](const QPair<QString, QString>& v) { return appVars.contains(v.first); });
        // The names are taken out of the address as well as the list, or the request could carry
        // them twice with different values. A query of "l=9&page=2" keeps only "page=2", and l is
        // then added from Defaults.
        if (url.hasQuery()) {
            QUrlQuery query(url);
            for (const QString& name : appVars)
                query.removeAllQueryItems(name);
            url.setQuery(query);
        }
        vars.append({QStringLiteral("appkey"), config.APP_KEY});
        vars.append({QStringLiteral("l"), defaults ? defaults->usergroups : QString()});
        // Unlike l, which is sent even when empty, u is left out altogether when no user id is to
        // be sent.
        if (defaults && defaults->sendsUserId())
            vars.append({QStringLiteral("u"), defaults->userid});
    }
    // Only the exact text "POST" selects a post; a missing method or "post" in lower case gives a
    // get.
    const bool post = Loose::text(link.value(QStringLiteral("method"))) == QLatin1String("POST");
    return post ? HttpRequest::post(url, vars) : HttpRequest::get(url, vars);
}

// ------------------------------------------------------------------ Helper

void Helper::linkDebug(const QString& text) const
{
    if (app_)
        app_->debug(kChannel, QStringLiteral("app link: ") + text);
}

void Helper::parseAppLink(const QString& link) const
{
    if (!app_ || link.trimmed().isEmpty())
        return;
    QString why;
    const std::optional<Record> record = AppLinks::parse(link, &why);
    if (!record) {
        linkDebug(why);
        return;
    }
    const QJsonValue apicall = record->value(QStringLiteral("apicall"));
    // Without a call the link is followed at once, and the false tells navigateAppLink that a
    // missing view leaves nothing done.
    if (Loose::isEmpty(apicall) || apicall.isNull() || apicall.isUndefined()) {
        navigateAppLink(*record, false);
        return;
    }
    // A refused call ends the whole link: its view isn't opened either.
    const std::optional<HttpRequest> request = AppLinks::apiCall(*record, app_->config(), app_->get<Defaults>(), &why);
    if (!request) {
        linkDebug(why);
        return;
    }
    const std::weak_ptr<int> alive = alive_;
    // The record is copied into the callback because the local one is gone by the time the answer
    // arrives.
    app_->platform().http->send(*request, [this, alive, link = *record](const HttpResponse& response) {
        if (alive.expired())
            return;
        if (!response.ok) {
            linkDebug(QStringLiteral("the API call failed (%1)").arg(response.error));
            return;
        }
        navigateAppLink(link, true);
    });
}

void Helper::navigateAppLink(const Record& link, bool madeCall) const
{
    const std::optional<QString> view = scalarText(link.value(QStringLiteral("view")));
    if (!view || view->isEmpty()) {
        // A link may only make its call; without one it has nothing to do.
        if (!madeCall)
            linkDebug(QStringLiteral("no view to open"));
        return;
    }
    NavigationPort* nav = app_->get<NavigationPort>();
    const Conf* conf = app_->get<Conf>();
    // With no configuration the lookups below run on an empty record.
    const Record params = conf ? conf->Params : Record();

    if (*view == QLatin1String("external")) {
        const QString address = scalarText(link.value(QStringLiteral("id"))).value_or(QString());
        // Tested before the statistics, so a refused address is neither recorded nor opened. This
        // branch comes before the test for navigation because an outside address needs no screen.
        if (!UrlOpener::allowed(address)) {
            linkDebug(QStringLiteral("refused an outside address with scheme ") + schemeOf(address));
            return;
        }
        if (Stats* stats = app_->get<Stats>())
            stats->trackEvent(QStringLiteral("External URL"), address, QStringLiteral("[ From: Flylink ]"));
        if (UrlOpener* urls = app_->platform().urls.get())
            urls->open(address);
        return;
    }

    ScreenArguments args;
    Record screen;
    if (*view == QLatin1String("system")) {
        const QString call = scalarText(link.value(QStringLiteral("systemCall"))).value_or(QString());
        if (call.isEmpty()) {
            linkDebug(QStringLiteral("a system link without its systemCall"));
            return;
        }
        screen.set(QStringLiteral("targetView"), QStringLiteral("system"));
        screen.set(QStringLiteral("systemCall"), call);
        // The configuration's keys are made from the call's name: "search" reads
        // "search_screen_title" and "search_preset".
        screen.set(QStringLiteral("name"), params.str(call + QStringLiteral("_screen_title")));
        screen.set(QStringLiteral("preset"), params.str(call + QStringLiteral("_preset")));
        Record override;
        override.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
        override.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
        // For search and exit no icon is set in the override.
        if (call != QLatin1String("search") && call != QLatin1String("exit"))
            override.set(QStringLiteral("headerbar_icon"), params.str(call + QStringLiteral("_system_icon")));
        QString screenId;
        bool ordinary = false;
        // Two calls can lead to a configured screen instead of a system view: settings in every
        // case, user only while "users_enabled" is "1". Otherwise user stays a system view like
        // the other calls.
        if (call == QLatin1String("user") && params.str(QStringLiteral("users_enabled")) == QLatin1String("1")) {
            ordinary = true;
            screenId = params.str(QStringLiteral("user_screen"));
        } else if (call == QLatin1String("settings")) {
            ordinary = true;
            screenId = AppLinks::settingsScreen(params);
        }
        if (ordinary) {
            if (screenId.isEmpty()) {
                linkDebug(QStringLiteral("the configuration names no %1 screen").arg(call));
                return;
            }
            // The target is rewritten as an ordinary screen and systemCall is emptied, while the
            // name and preset looked up for the call stay.
            screen.set(QStringLiteral("targetView"), QStringLiteral("screen"));
            screen.set(QStringLiteral("systemCall"), QString());
            screen.set(QStringLiteral("targetViewId"), screenId);
        }
        args.preset_override = override;
        args.elements = QJsonObject();
    } else {
        const QJsonValue id = link.value(QStringLiteral("id"));
        const std::optional<QString> title = scalarText(link.value(QStringLiteral("title")));
        const std::optional<QString> preset = scalarText(link.value(QStringLiteral("preset")));
        // A number 0 counts as no id; the text "0" is an id.
        if (!title || !preset || !scalarText(id) || Loose::isEmpty(link.value(QStringLiteral("title"))) ||
            Loose::isEmpty(id) || Loose::isEmpty(link.value(QStringLiteral("preset")))) {
            linkDebug(QStringLiteral("a screen link needs a title, an id and a preset"));
            return;
        }
        screen.set(QStringLiteral("name"), *title);
        // Any view other than "external" and "system" is passed on under its own name as the
        // target.
        screen.set(QStringLiteral("targetView"), *view);
        screen.set(QStringLiteral("targetViewId"), Loose::text(id));
        screen.set(QStringLiteral("preset"), *preset);
    }
    args.screen = screen;
    // Tested only now, so a link with a wrong field reports that fault first, even when there is
    // no navigation.
    if (!nav) {
        linkDebug(QStringLiteral("no screens to open"));
        return;
    }
    nav->getScreen(args, false, false, {}, {});
}

void Helper::parseHyperlink(const QString& target, const std::shared_ptr<Node>& caller) const
{
    if (!app_)
        return;
    // Answers the tap itself, so it comes even when the link is refused further down.
    if (Effects* effects = app_->get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
    // Looked for before the scheme test, since a target with the marker is app data and not an
    // address to open. An empty text after the marker also counts as found, and parseAppLink then
    // does nothing with it.
    if (const std::optional<QString> link = AppLinks::fromHyperlink(target)) {
        parseAppLink(*link);
        return;
    }
    if (!UrlOpener::allowed(target)) {
        linkDebug(QStringLiteral("refused a text link with scheme ") + schemeOf(target));
        return;
    }
    // The caller may be null, for instance when its screen has gone since the listener was added;
    // the origin is then recorded without a name.
    if (Stats* stats = app_->get<Stats>())
        stats->trackEvent(QStringLiteral("External URL"), target,
                          QStringLiteral("[ From: ") + (caller ? caller->name() : QString()) + QStringLiteral(" ]"));
    if (UrlOpener* urls = app_->platform().urls.get())
        urls->open(target);
}

void Helper::parseFlylink(const QString& flylink, const QString& component) const
{
    if (!app_ || flylink.isEmpty())
        return;
    const AppConfig& config = app_->config();
    const Defaults* defaults = app_->get<Defaults>();
    FormVars vars{
        {QStringLiteral("appkey"), config.APP_KEY},
        {QStringLiteral("option"), component.isEmpty() ? QString(AppConstants::QEL_CODENAME) : component},
        {QStringLiteral("view"), QStringLiteral("flylinks")},
        {QStringLiteral("id"), flylink},
        {QStringLiteral("l"), defaults ? defaults->usergroups : QString()},
    };
    // As in apiCall, u is sent only when sendsUserId allows it.
    if (defaults && defaults->sendsUserId())
        vars.append({QStringLiteral("u"), defaults->userid});
    const std::weak_ptr<int> alive = alive_;
    app_->platform().http->send(HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), vars),
                                [this, alive](const HttpResponse& response) {
                                    if (alive.expired())
                                        return;
                                    if (!response.ok) {
                                        linkDebug(QStringLiteral("no flylink answer (%1)").arg(response.error));
                                        return;
                                    }
                                    // The answer's body is a link in the same JSON form, so it can
                                    // make an API call of its own before it opens a view.
                                    parseAppLink(response.text());
                                });
}

void Helper::followTextLinks(TextField& field, const std::shared_ptr<Node>& parentScreen) const
{
    // Held weakly so that the listener doesn't keep the screen alive. If the screen has gone when
    // a link is tapped, lock() gives null and the link is still followed.
    const std::weak_ptr<Node> screen = parentScreen;
    field.addListener(
        TextField::LinkEvent,
        [this, screen](Event& e) { parseHyperlink(e.field(QStringLiteral("text")).toString(), screen.lock()); },
        alive_);
}

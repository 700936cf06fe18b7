/*
 * Loads the start-up configuration, texts and style sheet as one queue of three requests and
 * applies them together. init() starts the queue; its completion leads to loaded(), which passes
 * the three bodies to apply(), while an error leads to failed(). Both outcomes end in report(),
 * which dispatches an event on the app. apply() parses the configuration and the language answer
 * before it changes any field, so a refused answer leaves the earlier state whole. Listeners may
 * retry or even destroy this object during the report, which is why reporting_ and alive_ exist.
 */
#include "Startup/Conf.h"

#include "Initialize.h"
#include "platform/LoaderQueue.h"

#include <QDateTime>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Returns false so that a caller can record the reason and give up in one return statement; a null
// why drops the reason.
bool fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

// A JSON map as the server sends it: an object, or [] for an empty one.
std::optional<QJsonObject> asMap(const QJsonValue& v)
{
    if (v.isObject())
        return v.toObject();
    // [] becomes an empty object, but [1] or null gives nullopt, which lets the caller tell a
    // malformed member from an empty one.
    if (v.isArray() && v.toArray().isEmpty())
        return QJsonObject();
    return std::nullopt;
}

std::optional<QJsonObject> parseMap(const QByteArray& body, QString* why)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) {
        if (why)
            *why = QStringLiteral("not valid JSON (%1 at offset %2)").arg(err.errorString()).arg(err.offset);
        return std::nullopt;
    }
    // The same rule as asMap() for a whole body: [] passes as empty, [1] is refused with a reason.
    const auto map = doc.isObject() ? std::optional<QJsonObject>(doc.object())
                                    : (doc.isArray() && doc.array().isEmpty() ? std::optional<QJsonObject>(QJsonObject())
                                                                              : std::nullopt);
    if (!map && why)
        *why = QStringLiteral("not a JSON object");
    return map;
}

FormVars requestVars(const AppConfig& config, const char* view)
{
    return {
        {QStringLiteral("appkey"), config.APP_KEY},
        {QStringLiteral("option"), AppConstants::QEL_CODENAME},
        {QStringLiteral("os"), config.OPERATING_SYSTEM},
        {QStringLiteral("view"), QString::fromLatin1(view)},
        {QStringLiteral("version"), AppConfig::appVersion()},
    };
}

} // namespace

std::optional<ConfigResponse> ConfigResponse::parse(const QByteArray& body, QString* why)
{
    QString reason;
    // Its presets are left as bytes where its outline reads so, each parsed when first
    // asked for; the rest is parsed (and checked) as ever.
    std::optional<PresetTable::Split> split = PresetTable::split(body);
    // When the split succeeds, the presets come from it and the "presets" member is not looked up
    // below; otherwise the whole body is parsed and they are checked like the other required
    // members.
    const auto root = split ? std::optional<QJsonObject>(split->rest) : parseMap(body, &reason);
    if (!root) {
        fail(why, QStringLiteral("configuration: ") + reason);
        return std::nullopt;
    }
    ConfigResponse r;
    // A required member must be there and be a map (the server sends an empty map as
    // []); an empty one is a valid configuration, and so is an empty home name.
    const auto member = [&](const char* name, bool required, Record& into) {
        const QString key = QString::fromLatin1(name);
        const QJsonValue v = root->value(key);
        // Only a required member can make this return false. An optional one of the wrong kind
        // adds a warning and leaves its record empty.
        if (const auto map = asMap(v)) {
            into = Record(*map);
            return true;
        }
        if (required)
            return fail(why, QStringLiteral("configuration: \"%1\" is %2")
                                 .arg(key, v.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not a map")));
        if (!v.isUndefined() && !v.isNull())
            r.warnings << QStringLiteral("configuration: \"%1\" is not a map, read as empty").arg(key);
        else
            r.warnings << QStringLiteral("configuration: \"%1\" is missing").arg(key);
        return true;
    };
    Record presets;
    // The checks stop at the first failure, so the reason names one member even if several are
    // bad.
    if (!member("params", true, r.params) || (!split && !member("presets", true, presets)) || !member("home", true, r.home))
        return std::nullopt;
    r.presets = split ? std::move(split->presets) : PresetTable(presets);
    member("users", false, r.users);
    // Looked at only when present, so its absence gives no warning, unlike that of "users".
    if (root->contains(QLatin1String("extrafields")))
        member("extrafields", false, r.extrafields);
    r.views = root->value(QLatin1String("views"));
    r.directEf = root->value(QLatin1String("directEf"));

    for (const QString& id : r.presets.keys())
        if (!r.presets.isRecord(id))
            r.warnings << QStringLiteral("configuration: preset \"%1\" is not a record").arg(id);
    const QString homePreset = r.home.str(QStringLiteral("preset"));
    // A home preset that can't be found is tolerated with a warning; the configuration still
    // counts as usable.
    if (!r.presets.isRecord(homePreset))
        r.warnings << QStringLiteral("configuration: the home screen's preset \"%1\" is not among the presets").arg(homePreset);
    return r;
}

Conf::Conf(DebugFn debug) : epochMs([] { return QDateTime::currentMSecsSinceEpoch(); }), debug_(std::move(debug)) {}

Conf::Conf(Initialize& app)
    : Conf([&app](const QString& channel, const QString& text) { app.debug(channel, text); })
{
    // The debug function made above holds the app by reference, so the app must outlive this
    // object and copies of that function.
    app_ = &app;
}

Conf::~Conf() = default;

void Conf::init()
{
    // Without an app there is no transport to load over, and a loaded configuration is not fetched
    // again.
    if (!app_ || confLoaded)
        return;
    if (reporting_) {
        // Asked again from inside the report of the load before: the queue that is
        // reporting must not be destroyed under itself.
        const std::weak_ptr<Conf> self = app_->weak<Conf>();
        // The weak pointer covers the service being destroyed before the call runs; the retry is
        // then dropped.
        app_->scheduler().callLater(0, [self] {
            if (const auto conf = self.lock())
                conf->init();
        });
        return;
    }
    ++attempts_;
    // Replacing the queue destroys the one before it, which drops a load still under way. Its
    // callbacks capture this, which holds because the queue is a member.
    queue_ = std::make_unique<LoaderQueue>(*app_->platform().http, QString(QUEUE_NAME));
    const auto add = [this](QLatin1String name, HttpRequest request) {
        request.timeoutMs = AppConstants::START_REQUEST_TIMEOUT_MS;
        queue_->add(QString(name), std::move(request));
    };
    add(CONFIG_LOAD, configRequest(app_->config()));
    add(LANGUAGE_LOAD, languageRequest(app_->config()));
    add(STYLESHEET_LOAD, styleSheetRequest(app_->config()));
    // Both callbacks are in place before start(), so an early answer or error is not missed.
    queue_->onComplete([this](LoaderQueue&) { loaded(); });
    queue_->onError([this](const LoadAnswer& a) {
        failed(QStringLiteral("%1 failed (%2)").arg(a.name, a.error().isEmpty() ? QStringLiteral("no answer") : a.error()));
    });
    queue_->start();
}

void Conf::loaded()
{
    // Looked up when the answers are in, not when the load begins, so the settings have until then
    // to appear. If they are still absent, the load fails like any other and can be retried.
    Defaults* defaults = app_->get<Defaults>();
    if (!defaults) {
        failed(QStringLiteral("the stored settings are not there yet"));
        return;
    }
    QString why;
    const qint64 now = epochMs ? epochMs() : QDateTime::currentMSecsSinceEpoch();
    // The answers are dereferenced unchecked: this runs from the queue's completion, when all
    // three have come.
    if (!apply(queue_->answer(QString(CONFIG_LOAD))->body(), queue_->answer(QString(LANGUAGE_LOAD))->body(),
               queue_->answer(QString(STYLESHEET_LOAD))->body(), now, *defaults, &why)) {
        failed(why);
        return;
    }
    lastProblem_.clear();
    report(INIT_COMPLETED);
}

void Conf::report(const QString& event)
{
    // A listener may destroy this object during the dispatch. The weak copy on the stack tells,
    // and reporting_ is not written in that case.
    const std::weak_ptr<int> alive = alive_;
    reporting_ = true;
    app_->dispatch(event);
    if (!alive.expired())
        reporting_ = false;
}

void Conf::failed(const QString& why)
{
    // Set before the event goes out, so that a listener can read lastProblem().
    lastProblem_ = why;
    if (debug_)
        debug_(QStringLiteral("application"), QStringLiteral("configuration load failed: ") + why);
    report(INIT_PROBLEM);
}

QString Conf::userText(const Record& language, const QString& key, const DebugFn& debug)
{
    const QJsonValue v = language.value(key);
    if (v.isUndefined() || v.isNull()) {
        // Null and missing read the same to the user; the debug text tells them apart.
        if (debug)
            debug(QStringLiteral("application"),
                  QStringLiteral("user text \"%1\" is %2; shown empty").arg(key, v.isNull() ? QStringLiteral("null") : QStringLiteral("missing")));
        return {};
    }
    return Loose::text(v);
}

QString Conf::userText(const QString& key) const
{
    return userText(Language, key, debug_);
}

QString Conf::userText(const Initialize& app, const QString& key)
{
    const DebugFn debug = [&app](const QString& channel, const QString& text) { app.debug(channel, text); };
    // The app's own debug channel is used, so the message also comes through when no Conf exists
    // yet.
    if (const Conf* conf = app.get<Conf>())
        return userText(conf->Language, key, debug);
    app.debug(QStringLiteral("application"), QStringLiteral("user text \"%1\" asked before the configuration").arg(key));
    return {};
}

HttpRequest Conf::configRequest(const AppConfig& config)
{
    // The path is appended as it is, so DOMAIN_ROOT must end with a slash. This request and
    // languageRequest() share the address and differ in the view variable and in the method, POST
    // here and GET there.
    return HttpRequest::post(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), requestVars(config, "config"));
}

HttpRequest Conf::languageRequest(const AppConfig& config)
{
    return HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), requestVars(config, "language"));
}

HttpRequest Conf::styleSheetRequest(const AppConfig& config)
{
    return HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("components/") +
                                 QString(AppConstants::QEL_CODENAME) + QStringLiteral("/assets/css/app_text.css")));
}

bool Conf::apply(const QByteArray& config, const QByteArray& language, const QByteArray& styleSheet, qint64 nowMs,
                 Defaults& defaults, QString* why)
{
    auto response = ConfigResponse::parse(config, why);
    if (!response)
        return false;
    QString reason;
    // The last check that can refuse the load; no field or stored setting has changed up to here.
    // The style sheet is taken unchecked.
    const auto texts = parseMap(language, &reason);
    if (!texts)
        return fail(why, QStringLiteral("language: ") + reason);

    if (debug_)
        for (const QString& w : response->warnings)
            debug_(QStringLiteral("application"), w);

    const QString label = response->params.str(QStringLiteral("splash_button_label"));
    // A configuration without a label keeps the one stored earlier.
    if (!response->params.isEmpty(QStringLiteral("splash_button_label")))
        defaults.storeBarcodeBtnLabel(label);

    Views = response->views;
    Users = response->users;
    Params = response->params;
    HomeScreenParams = response->home;
    Presets = response->presets;
    // The handler copies the debug function instead of capturing this, so a copy of the table can
    // outlive the Conf it came from.
    Presets.onInvalid([debug = debug_](const QString& message) {
        if (debug)
            debug(QStringLiteral("application"), message);
    });
    defaults.storeConfig(config);
    Extrafields = response->extrafields;
    DirectExtrafields = response->directEf;
    // Added after Params was replaced, which would have wiped it.
    Params.set(QStringLiteral("createdOn"), QString::number(nowMs));
    Language = Record(*texts);
    mainStyleSheet = QString::fromUtf8(styleSheet);
    // Needs the Users assigned above; groups that are already set are kept.
    if (defaults.usergroups.isEmpty())
        defaults.usergroups = Defaults::defaultUsergroups(Users);
    // Set last, once the fields are filled; from here on init() does nothing.
    confLoaded = true;
    return true;
}

/*
 * Checks messages that web pages post to the app and turns the accepted ones into app actions. A
 * message passes four gates in receive: its sender, its JSON form, its action name and the types
 * of its fields; the first that fails ends it with a trace line. act then hands the values to the
 * login, user data, toast or screen code, or answers the page with a script. One table lists the
 * actions and their fields, and the name and type checks both read it.
 */
#include "Startup/WebBridge.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Messages.h"
#include "driver/Trace.h"
#include "Startup/WebPages.h"
#include "platform/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString kChannel = QStringLiteral("webview");

enum class Kind {
    Text,    // a text
    Id,      // a text or a number (ids, groups, barcodes)
    Flag,    // true/false, 1/0, "1"/"0"
    // An empty address is allowed as well as a loadable one, so a page can send "" as a value.
    Address, // "" or an http(s) address
    List,    // a list
    Callback,
    Any,
};

struct Field {
    const char* name;
    Kind kind;
};

// The list refers to an array that lives as long as the table. Lookups return pointers into the
// table, which stay valid for the whole run.
struct Action {
    const char* name;
    std::initializer_list<Field> fields;
};

// What each action reads, and of which type.
const Action kActions[] = {
    {"submit", {{"callback", Kind::Callback}, {"params", Kind::Any}}},
    {"login",
     {{"userid", Kind::Id},
      {"username", Kind::Text},
      {"password", Kind::Text},
      {"remember", Kind::Flag},
      {"usergroups", Kind::Id},
      {"barcode", Kind::Id},
      {"message", Kind::Text}}},
    {"barcode", {{"barcode", Kind::Id}}},
    {"logout", {{"message", Kind::Text}}},
    {"updatePw", {{"value", Kind::Text}}},
    {"apicall",
     {{"apicall", Kind::Text},
      {"method", Kind::Text},
      {"vars", Kind::List},
      {"view", Kind::Text},
      {"systemCall", Kind::Text},
      {"id", Kind::Id},
      {"title", Kind::Text},
      {"preset", Kind::Id},
      {"screenParams", Kind::Any}}},
    {"navigate",
     {{"title", Kind::Text},
      {"view", Kind::Text},
      {"id", Kind::Id},
      {"preset", Kind::Id},
      {"closeCurrent", Kind::Flag},
      {"canGoBack", Kind::Flag},
      {"params", Kind::Any}}},
    {"canGoBack", {{"canGo", Kind::Flag}}},
    {"backLink", {{"value", Kind::Address}}},
    {"usePreloader", {{"value", Kind::Flag}}},
    {"toast", {{"message", Kind::Text}}},
    {"cancel", {}},
};

const Action* findAction(const QString& name)
{
    for (const Action& a : kActions)
        if (name == QLatin1String(a.name))
            return &a;
    return nullptr;
}

bool hasKind(const QJsonValue& v, Kind kind)
{
    // Missing and null pass for each kind, so no field is required here. act and navigate deal
    // with what is absent.
    if (v.isUndefined() || v.isNull())
        return true; // missing: passed on as missing
    switch (kind) {
    case Kind::Text:
        return v.isString();
    case Kind::Id:
        return v.isString() || v.isDouble();
    case Kind::Flag:
        // Numbers and texts pass whatever their value; Loose::flag decides later what they mean.
        return v.isBool() || v.isDouble() || v.isString();
    case Kind::Address:
        // StrictMode makes QUrl reject a malformed address, where the default mode would try to
        // repair it.
        return v.isString() && (v.toString().isEmpty() || WebPages::loadable(QUrl(v.toString(), QUrl::StrictMode)));
    case Kind::List:
        return v.isArray();
    case Kind::Callback:
        return v.isString() && WebBridge::callbackName(v.toString());
    case Kind::Any:
        return true;
    }
    return false;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return "a text";
    case Kind::Id:
        return "a text or a number";
    case Kind::Flag:
        return "a flag";
    case Kind::Address:
        return "a web address";
    case Kind::List:
        return "a list";
    case Kind::Callback:
        return "a function name";
    // Any accepts all values, so fieldProblem doesn't come here with it; the word below just gives
    // the function a result.
    case Kind::Any:
        break;
    }
    return "valid";
}

QString text(const QJsonObject& m, const char* key)
{
    return Loose::text(m.value(QLatin1String(key)));
}

// A flag the page may leave out; missing means `fallback`.
bool flag(const QJsonObject& m, const char* key, bool fallback)
{
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? fallback : Loose::flag(v);
}

} // namespace

// Keeps references to all three, so they must outlive the bridge.
WebBridge::WebBridge(Initialize& app, WebView& view, BridgeScreens& screens) : app_(app), view_(view), screens_(screens)
{
}

void WebBridge::debug(const QString& text) const
{
    app_.debug(kChannel, text);
}

void WebBridge::trace(const QString& action, bool accepted, const QString& why, const QString& origin) const
{
    // Looked up on each call, since the app may run without a trace; then nothing is recorded.
    Trace* t = app_.get<Trace>();
    if (!t)
        return;
    QJsonObject details{{QStringLiteral("action"), action}, {QStringLiteral("accepted"), accepted}};
    if (!why.isEmpty())
        details.insert(QStringLiteral("why"), why);
    if (!origin.isEmpty())
        details.insert(QStringLiteral("origin"), origin);
    t->webView(QStringLiteral("message"), details);
}

bool WebBridge::callbackName(const QString& name)
{
    // answerScript puts the name into the script without quotes, so brackets, blanks and operators
    // don't match. "app.onDone" passes, while "f(1)", "9f" and the empty text fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$.]*$"));
    return pattern.match(name).hasMatch();
}

std::optional<QJsonObject> WebBridge::parse(const QString& text)
{
    QJsonParseError error;
    // Unescaped first, because the message text may arrive escaped. A valid JSON list such as [1]
    // is refused too, as the fields are looked up by name.
    const QJsonDocument doc = QJsonDocument::fromJson(WebPages::unescape(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString WebBridge::fieldProblem(const QString& action, const QJsonObject& m)
{
    const Action* a = findAction(action);
    // An unknown action gives "" just like a correct one, so findAction must be asked first, as
    // receive does.
    if (!a)
        return {};
    // Stops at the first mismatch in table order: a barcode of true gives "barcode is not a text
    // or a number". Fields the table doesn't list are ignored.
    for (const Field& f : a->fields)
        if (!hasKind(m.value(QLatin1String(f.name)), f.kind))
            return QStringLiteral("%1 is not %2").arg(QLatin1String(f.name), QLatin1String(kindName(f.kind)));
    return {};
}

QString WebBridge::answerScript(const QString& callback, const QJsonValue& params)
{
    QString json = QStringLiteral("undefined");
    // Inside a list Qt turns undefined into null, so a missing value is handled before the list is
    // built. An explicit null goes through the writer and stays null.
    if (!params.isUndefined()) {
        // The writer takes lists: one of one value, without its brackets.
        const QByteArray list = QJsonDocument(QJsonArray{params}).toJson(QJsonDocument::Compact);
        // Takes off the first and last character, the list's brackets: ["a"] becomes "a", so the
        // callback done gets done( "a" ).
        json = QString::fromUtf8(list.mid(1, list.size() - 2));
    }
    return callback + QStringLiteral("( ") + json + QStringLiteral(" )");
}

QString WebBridge::maskedReport(const QString& text)
{
    std::optional<QJsonObject> m = parse(text);
    // Text that can't be split into fields can't be masked by field, so just its length is
    // reported.
    if (!m)
        return QStringLiteral("(%1 characters, not a JSON object)").arg(WebPages::unescape(text).size());
    // What says which screen or call a message asks for shows; every other value (the
    // user's id, name, card, password, the page's texts) is masked.
    static const QStringList shown = {QStringLiteral("action"),       QStringLiteral("view"),
                                      QStringLiteral("id"),           QStringLiteral("preset"),
                                      QStringLiteral("systemCall"),   QStringLiteral("method"),
                                      QStringLiteral("callback"),     QStringLiteral("remember"),
                                      QStringLiteral("closeCurrent"), QStringLiteral("canGoBack")};
    // Masks whole values by top-level name: a list under vars becomes a single "***", and
    // {"action":"login","password":"abc"} keeps its action and shows "***" as password.
    for (auto it = m->begin(); it != m->end(); ++it)
        if (!shown.contains(it.key()))
            it.value() = QStringLiteral("***");
    return QString::fromUtf8(QJsonDocument(*m).toJson(QJsonDocument::Compact));
}

void WebBridge::receive(const WebScriptMessage& message)
{
    const QString root = app_.config().DOMAIN_ROOT;
    // A message without an origin is checked and reported as "null", the text browsers use for an
    // opaque origin.
    const QString origin = message.origin.isEmpty() ? QStringLiteral("null") : message.origin;
    QString refusal;
    if (!message.topFrame)
        refusal = QStringLiteral("not the top frame");
    else if (!WebPages::serverOrigin(origin, root) || !WebPages::serverPage(view_.url(), root))
        refusal = QStringLiteral("not a page of the server");
    if (!refusal.isEmpty()) {
        // Reports the origin and the reason but not the message text, which hasn't been looked at
        // yet.
        debug(QStringLiteral("refused a message from %1: %2").arg(origin, refusal));
        trace({}, false, refusal, origin);
        return;
    }

    debug(QStringLiteral("data: ") + maskedReport(message.text));
    const std::optional<QJsonObject> m = parse(message.text);
    if (!m) {
        trace({}, false, QStringLiteral("not a JSON object"));
        return;
    }
    const QJsonValue actionValue = m->value(QStringLiteral("action"));
    // An action that is missing or not a text becomes "", which isn't in the table, so the next
    // check refuses it.
    const QString action = actionValue.isString() ? actionValue.toString() : QString();
    if (!findAction(action)) {
        trace(action, false, QStringLiteral("no such action"));
        return;
    }
    if (const QString problem = fieldProblem(action, *m); !problem.isEmpty()) {
        debug(QStringLiteral("refused action %1: %2").arg(action, problem));
        trace(action, false, problem);
        return;
    }
    // Traced before acting, so this line comes ahead of the lines the action itself causes.
    trace(action, true);
    act(action, *m, WebPages::unescape(message.text));
}

// Expects an action and fields that receive has checked. decoded is the whole unescaped message,
// which "apicall" passes on as its link.
void WebBridge::act(const QString& action, const QJsonObject& m, const QString& decoded)
{
    const Conf* conf = app_.get<Conf>();
    // Without a Conf an empty record stands in, so the lookups below need no check of their own.
    const Record params = conf ? conf->Params : Record();

    if (action == QLatin1String("submit")) {
        const QString callback = text(m, "callback");
        // The type check lets a missing callback through; without a name there is nothing to call,
        // so the page gets no answer.
        if (!callback.isEmpty())
            view_.evaluate(answerScript(callback, m.value(QStringLiteral("params"))));
    } else if (action == QLatin1String("login")) {
        debug(QStringLiteral("javascript from webview: action is login"));
        // remember goes on as the raw JSON value, so its receiver can tell a missing one from
        // false; the other fields are passed as texts.
        if (App* a = app_.get<App>())
            a->vennotLogin(text(m, "userid"), text(m, "username"), text(m, "password"), m.value(QStringLiteral("remember")),
                           text(m, "usergroups"), text(m, "barcode"), text(m, "message"));
    } else if (action == QLatin1String("barcode")) {
        debug(QStringLiteral("javascript from webview: action is barcode"));
        if (Datas* datas = app_.get<Datas>()) {
            datas->updateUserbarcode(text(m, "barcode"));
            datas->updateBarcodeBtnLabel(params.str(QStringLiteral("splash_button_label")));
        }
    } else if (action == QLatin1String("logout")) {
        debug(QStringLiteral("action is logout"));
        if (App* a = app_.get<App>())
            a->vennotLogout(text(m, "message"));
    } else if (action == QLatin1String("updatePw")) {
        debug(QStringLiteral("action is updatePw"));
        if (Datas* datas = app_.get<Datas>())
            datas->updatePassword(text(m, "value"));
    } else if (action == QLatin1String("apicall")) {
        debug(QStringLiteral("action is APICALL"));
        // Set from outside and possibly still empty. Calling an empty std::function would throw,
        // so the link is reported and dropped.
        if (runAppLink)
            runAppLink(decoded);
        else
            debug(QStringLiteral("app links can't run yet"));
    } else if (action == QLatin1String("navigate")) {
        debug(QStringLiteral("action is navigate"));
        navigate(m);
    } else if (action == QLatin1String("canGoBack")) {
        debug(QStringLiteral("action is canGoBack, value is ") + text(m, "value"));
        if (screens_.hasCurrent())
            screens_.setCanGoBack(flag(m, "canGo", false));
    } else if (action == QLatin1String("backLink")) {
        if (screens_.hasCurrent())
            screens_.setBackLink(text(m, "value"));
    } else if (action == QLatin1String("usePreloader")) {
        debug(QStringLiteral("action is usePreloader"));
        if (screens_.hasCurrent())
            screens_.setUsePreloader(flag(m, "value", false));
    } else if (action == QLatin1String("toast")) {
        debug(QStringLiteral("action is toast"));
        const QString message = text(m, "message");
        Messages* messages = app_.get<Messages>();
        // An empty message shows no toast.
        if (messages && !message.isEmpty())
            messages->showToast(message, params.integer(QStringLiteral("toast_stop_time")), true);
    } else if (action == QLatin1String("cancel")) {
        debug(QStringLiteral("action is cancel"));
        closeCurrent(QStringLiteral("cancel"));
    }
}

// Shared by "cancel" and navigate; why just names the caller in the debug text.
void WebBridge::closeCurrent(const QString& why)
{
    if (!screens_.hasCurrent())
        return;
    // Removing the main screen would leave the app without one.
    if (screens_.currentIsMain()) {
        debug(why + QStringLiteral(": the main screen stays"));
        return;
    }
    screens_.closeCurrent();
}

void WebBridge::navigate(const QJsonObject& m)
{
    // Comes first because the web view has to be out of the way before screens close or open.
    screens_.clearWebView();
    // Read before the current screen may close, since afterwards the question would be about
    // another screen or none.
    const bool recreate = screens_.hasCurrent() && screens_.currentRecreate();
    // On the main screen this closes nothing, and the new screen still opens above it.
    if (flag(m, "closeCurrent", false))
        closeCurrent(QStringLiteral("navigate"));

    ScreenArguments args;
    // The page's names differ from the screen's: title becomes name, view becomes targetView and
    // id becomes targetViewId. The values are passed as they came, without conversion to text.
    args.screen.set(QStringLiteral("name"), m.value(QStringLiteral("title")));
    args.screen.set(QStringLiteral("targetView"), m.value(QStringLiteral("view")));
    args.screen.set(QStringLiteral("targetViewId"), m.value(QStringLiteral("id")));
    args.screen.set(QStringLiteral("preset"), m.value(QStringLiteral("preset")));
    const QJsonValue screenParams = m.value(QStringLiteral("params"));
    // canGoBack counts as true when the page leaves it out. Missing or null params become an empty
    // text, so openScreen gets neither null nor undefined.
    screens_.openScreen(args, recreate, flag(m, "canGoBack", true),
                        screenParams.isUndefined() || screenParams.isNull() ? QJsonValue(QString()) : screenParams);
}

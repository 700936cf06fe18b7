#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Defaults.h"
#include "Startup/PresetTable.h"
#include "platform/Http.h"
#include "runtime/Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Initialize;
class LoaderQueue;

// The answer of the config request, checked. The members the app can't start
// without (params, presets, home) make it fail when they are missing or not maps;
// empty ones (and an empty home name) are valid. The others are optional and read
// as empty when absent or of the wrong kind (the server sends an empty map as []).
// `warnings` says what was tolerated.
struct ConfigResponse {
    Record params;
    PresetTable presets; // preset id -> Preset
    Record users;   // public_usergroup, guest_usergroup
    Record home;    // name, preset
    Record extrafields;
    QJsonValue views;
    QJsonValue directEf;
    QStringList warnings;

    static std::optional<ConfigResponse> parse(const QByteArray& body, QString* why = nullptr);
};

// The configuration, texts and style sheet of this run, loaded at every start.
// Everything stays empty (confLoaded false) until a load has been applied whole.
class Conf {
public:
    static inline const QString INIT_COMPLETED = QStringLiteral("Conf_init_completed");
    static inline const QString INIT_PROBLEM = QStringLiteral("Conf_init_problem");

    // The app's service: loads over the app's transport into the app's Defaults.
    explicit Conf(Initialize& app);
    // The logic alone (apply), without an app.
    explicit Conf(DebugFn debug = {});
    ~Conf();
    Conf(const Conf&) = delete;
    Conf& operator=(const Conf&) = delete;

    bool confLoaded = false;
    Record Params;   // + createdOn, the load time in ms since the epoch
    PresetTable Presets; // preset id -> Preset
    Record Language; // text key -> text
    Record Users;
    Record HomeScreenParams;
    Record Extrafields; // extra-field id -> {name}
    QJsonValue Views;
    QJsonValue DirectExtrafields;
    QString mainStyleSheet;

    // The start-up step: sends the configuration, language and style-sheet requests
    // together ("startupQueue"). When all three have come and apply() took them:
    // "Conf_init_completed" on the root. When one fails, times out or can't be used:
    // a debug message and "Conf_init_problem" on the root; the fields stay as they
    // were. Calling it again (a retry) starts a new load; a load still on its way is
    // dropped. Does nothing once the configuration is loaded.
    void init();
    int attempts() const { return attempts_; }
    // Why the last load failed; empty after a success.
    const QString& lastProblem() const { return lastProblem_; }
    // Milliseconds since the Unix epoch for createdOn (tests replace it).
    std::function<qint64()> epochMs;

    // The preset of that id; an empty record when the configuration has none.
    Record preset(const QString& id) const { return Presets.record(id); }

    // The user text of that key, the one lookup every service and view reads
    // Language through: a key the language answer lacks, or sends as null, reads as
    // "" with a debug message (never as the key's name); a number reads as its text.
    QString userText(const QString& key) const;
    // The same rule on a text map of its own (the debug message goes to `debug`).
    static QString userText(const Record& language, const QString& key, const DebugFn& debug);
    // The app's Conf's user text; "" with a debug message before the configuration exists.
    static QString userText(const Initialize& app, const QString& key);

    // The loader queue and its members.
    static constexpr QLatin1String QUEUE_NAME{"startupQueue"};
    static constexpr QLatin1String CONFIG_LOAD{"config"};
    static constexpr QLatin1String LANGUAGE_LOAD{"language"};
    static constexpr QLatin1String STYLESHEET_LOAD{"CssStyles"};

    static HttpRequest configRequest(const AppConfig& config);
    static HttpRequest languageRequest(const AppConfig& config);
    static HttpRequest styleSheetRequest(const AppConfig& config);

    // Applies the three answers at once: all fields or none. On success also keeps
    // the raw configuration under "config", takes the barcode button label when the
    // configuration has one, and gives the user groups their default when nothing
    // set them yet. False, with the reason, when an answer can't be used.
    bool apply(const QByteArray& config, const QByteArray& language, const QByteArray& styleSheet, qint64 nowMs,
               Defaults& defaults, QString* why = nullptr);

private:
    void loaded();
    void failed(const QString& why);
    void report(const QString& event);

    DebugFn debug_;
    Initialize* app_ = nullptr;
    std::unique_ptr<LoaderQueue> queue_;
    int attempts_ = 0;
    bool reporting_ = false;
    QString lastProblem_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Defaults.h"
#include "platform/Http.h"
#include "platform/Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The answer of the config request, checked. The members the app can't start
// without (params, presets, a home screen with name and preset) make it fail; the
// others are optional and read as empty when absent or of the wrong kind (the
// server sends an empty map as []). `warnings` says what was tolerated.
struct ConfigResponse {
    Record params;
    Record presets; // preset id -> Preset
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
    explicit Conf(DebugFn debug = {}) : debug_(std::move(debug)) {}

    bool confLoaded = false;
    Record Params;   // + createdOn, the load time in ms since the epoch
    Record Presets;  // preset id -> Preset
    Record Language; // text key -> text
    Record Users;
    Record HomeScreenParams;
    Record Extrafields; // extra-field id -> {name}
    QJsonValue Views;
    QJsonValue DirectExtrafields;
    QString mainStyleSheet;

    // The preset of that id; an empty record when the configuration has none.
    Record preset(const QString& id) const { return Presets.record(id); }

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
    DebugFn debug_;
};

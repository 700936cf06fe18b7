#pragma once

#include "platform/Http.h"
#include "runtime/Json.h"

#include <QString>
#include <QUrl>

#include <optional>

class Defaults;
struct AppConfig;

// The pieces of an app link that need nothing of the app (Helper runs the links).
namespace AppLinks {

// The record of a link text; nullopt with the reason when it is empty, not JSON or
// not a record (a list, a text).
std::optional<Record> parse(const QString& link, QString* why = nullptr);

// The app link a tapped link's target carries: the part after the first "appdata="
// (up to a second one) with every "|" turned into '"'; nullopt without the marker.
std::optional<QString> fromHyperlink(const QString& target);

// Same scheme, host and port (the scheme's default port when none is written).
bool sameOrigin(const QUrl& a, const QUrl& b);

// The API call of a link: GET, or POST for the method "POST", to its `apicall`
// (http or https only) with its `vars`; on the server's own origin the app's
// `appkey`, `l` and `u` replace any of the link's. nullopt with the reason when the
// address or the variables can't be used.
std::optional<HttpRequest> apiCall(const Record& link, const AppConfig& config, const Defaults* defaults,
                                   QString* why = nullptr);

// The settings screen's id: `settings_screen`, else `mainpage_settings_screen`.
QString settingsScreen(const Record& params);

} // namespace AppLinks

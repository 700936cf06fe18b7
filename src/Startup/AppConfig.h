#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>

// The values built into the app. Constants are fixed; the server address, the app
// key and the cipher's key and alphabet are settings with these defaults, held by
// one AppConfig per application instance.
namespace AppConstants {
inline constexpr QLatin1String RELEASE_VERSION{"4.0"};
inline constexpr QLatin1String BUILD_VERSION{"105"};
inline constexpr QLatin1String QEL_CODENAME{"com_vennot"};
inline constexpr QLatin1String USER_AGENT{"vennot"};
inline constexpr unsigned BASE_WIDTH_P = 400;
inline constexpr unsigned BASE_WIDTH_T = 700;
inline constexpr unsigned PAGE_PRELOADER_COLOR = 0xFFFFFF;
inline constexpr unsigned SPLASH_PRELOADER_COLOR = 0x093167;
// Start-up requests (device registration, configuration, user check) give up after this.
inline constexpr int START_REQUEST_TIMEOUT_MS = 15000;
// A failed configuration load is tried again after this.
inline constexpr int START_RETRY_MS = 3000;

// Defaults of the settings, the only copy of them.
inline constexpr QLatin1String DEFAULT_DOMAIN_ROOT{"https://app.selvor.it/"};
inline constexpr QLatin1String DEFAULT_APP_KEY{"hoxhLPAbQcEFUV2fsjGHb6"};
inline constexpr QLatin1String DEFAULT_CIPHER_KEY{"VNWOKZ"};
inline constexpr QLatin1String DEFAULT_CIPHER_ALPHABET{
    "PKCEek-8JBcIyUDr9isQNnOz42G0FgL6HYpaum1Vlf5XwAdhMt_Sobv73WTxjZqR.~"};
} // namespace AppConstants

// Debug output of services that run before the message layer exists: a channel
// ("application", "notifications", "scanner", "webview") and a text.
using DebugFn = std::function<void(const QString& channel, const QString& text)>;

// One application instance's built-in values: the settings (fixed for the run) and
// the two variables the start-up writes.
struct AppConfig {
    QString DOMAIN_ROOT = AppConstants::DEFAULT_DOMAIN_ROOT;
    QString APP_KEY = AppConstants::DEFAULT_APP_KEY;
    QString CIPHER_KEY = AppConstants::DEFAULT_CIPHER_KEY;
    QString CIPHER_ALPHABET = AppConstants::DEFAULT_CIPHER_ALPHABET;

    QString OPERATING_SYSTEM = QStringLiteral("not-set"); // "Android" or "iOS" once the device is read
    unsigned FRAME_RATE = 60;                             // of the current stage quality

    // Release, a point and build: the only way the app version is made.
    static QString appVersion();

    // Problems with the settings, empty when all are usable.
    QStringList problems() const;

    // The server base URL as the app uses it: https (plain http only for loopback
    // hosts), with a host, ending in "/" (added when missing). Empty with the reason
    // when the address can't be used.
    static QString normaliseDomainRoot(const QString& url, QString* why = nullptr);
    static bool validAppKey(const QString& key);
    static bool validCipherKey(const QString& key);
    static bool validCipherAlphabet(const QString& alphabet);
};

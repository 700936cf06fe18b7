#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Base64.h"
#include "runtime/Json.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <memory>

class Initialize;
class Node;
class TextField;

// Operations that views and services share. The pure ones are static; the ones
// that need the server address or the cipher settings belong to the app instance's
// Helper, built from its AppConfig. The app links need the app itself: only the
// app instance's own Helper runs them (another ignores them).
class Helper {
public:
    explicit Helper(const AppConfig& config, Initialize* app = nullptr);

    // A screen's preset with the request's overrides: a new record that starts from
    // the preset's keys; an override value replaces the preset's unless it is "INH"
    // or loosely equal to "" ("", 0, false, an empty list), in which case the key
    // keeps the preset's value (null when the preset has none). Nested values are
    // shared, not copied; neither argument changes.
    static Record mergePresets(const Record& overrides, const Record& preset);

    // The value (as text) of the first extra field whose id loosely equals `id`
    // (12 matches "12"); "" when none does, the list is missing or `id` is empty.
    static QString pickExtraField(const QJsonValue& extraFields, const QString& id);
    // The value (as text) of the extra field stored under `key`: the member of that
    // name when the fields come as a record, the entry at that index when they come
    // as a list ("3" is the fourth entry, whatever its id). "" when there is none.
    static QString extraFieldAt(const QJsonValue& extraFields, const QString& key);
    // The entries in their order: a list as it stands; a record's members "0", "1", ...
    // up to its size (where present). Entries that aren't records are left out.
    static QJsonArray extraFieldEntries(const QJsonValue& extraFields);

    // Server HTML before it goes into a text field: its own line breaks dropped, a
    // line feed put before every "<ul" and every "<h" (case-sensitive).
    static QString removeDelimiters(const QString& html);

    // Number of keys; 0 for anything that isn't a record.
    static int objectLength(const QJsonValue& record);
    static int objectLength(const Record& record) { return record.size(); }

    // The app's one text outline: a glow of `colour` around the field's glyphs, a
    // filter of the field itself, so it moves, restacks and changes with it. Blur =
    // `thickness` display pixels (the callers round it to whole pixels), the strength
    // given (a missing, unreadable or 0 strength is 2), opacity 0.7, medium quality. An
    // earlier outline of the field is replaced, its other filters kept. Nothing happens
    // (false) for a view that isn't a text field or a thickness that isn't above 0.
    static constexpr double DefaultOutlineThickness = 2;
    static constexpr double DefaultOutlineStrength = 2;
    static constexpr double OutlineAlpha = 0.7;
    static bool addOutline(Node& field, quint32 colour, double thickness = DefaultOutlineThickness,
                           double strength = DefaultOutlineStrength);
    // A new view at (x, y) holding one width x height rectangle from (0, 0): fully
    // transparent (colour 0, opacity 0) in the empty one, which still gives the view
    // its size and takes touches (image boxes, tap areas, containers). x and y are
    // whole and not negative: fractions are cut, negatives count as 0.
    static std::shared_ptr<Node> createEmptyMc(double width, double height, double x = 0, double y = 0);
    static std::shared_ptr<Node> createFilledMc(double width, double height, double x = 0, double y = 0,
                                                quint32 colour = 0, double opacity = 1);

    // A debugging hook; intentionally does nothing.
    static void traceObject(const Record&, const QString& label = QStringLiteral("name not provided"))
    {
        Q_UNUSED(label);
    }

    // A server address a view loads (an image, an icon) with its dot segments
    // resolved; an empty address, with the reason, when it leaves the server: another
    // origin, a path that climbs out of the server base URL's path ("..", also written
    // "%2e%2e", between "/", "\" or their encoded forms, as servers read them), or an
    // address written where the path belongs ("//host/...", "scheme:..."). Addresses
    // that are not the web's (packaged "app:" images) come back as they are.
    static QUrl serverResource(const QUrl& address, const QString& domainRoot, QString* why = nullptr);

    // Statistics name of a screen: the server address removed, "/" turned into "-".
    QString sanitizeStatString(const QString& text) const;

    // The screen alias that names and finds cached screens: the cipher text of the
    // target view, the name (empty: "unknown"; the server address removed) and, when
    // given, the target id. Each part is percent-encoded first (hyphens included) so
    // that the joined text is ASCII: the cipher is then lossless, equal inputs give
    // equal aliases and different inputs different ones, accented names included.
    QString createAlias(const QString& name, const QString& targetView, const QString& targetId = {}) const;

    // The app's reversible text cipher (shared with the server, e.g. for `appinfo`):
    // each UTF-16 unit shifted by a key letter, then coded with Base64 (encoded).
    // Only units whose shifted code stays below 256 come back from decrypt.
    QString encrypt(const QString& text) const;
    QString decrypt(const QString& cipherText) const;

    const Base64& base64() const { return coder_; }

    // --- app links
    // Runs an app link (a JSON record): its API call first, when it has one (the app
    // key and the user context go only to the server's own origin), then the screen,
    // the system screen or the outside address it names. A link that can't be used
    // gives a debug message and does nothing; so does a failed API call.
    void parseAppLink(const QString& link = {}) const;
    // A tapped link of a text: vibration, then an "appdata=" link runs as an app link
    // ("|" standing for '"'), any other opens in the browser (allowed schemes only)
    // with an "External URL" event labelled by the caller screen's name.
    void parseHyperlink(const QString& target, const std::shared_ptr<Node>& caller) const;
    // Asks the server for the app link of a flylink id and runs the answer.
    void parseFlylink(const QString& flylink = {}, const QString& component = AppConstants::QEL_CODENAME) const;
    // The text layer's entry point: every link tapped in `field` from now on goes to
    // parseHyperlink with the screen that shows the text (held weakly).
    void followTextLinks(TextField& field, const std::shared_ptr<Node>& parentScreen) const;

private:
    char16_t keyUnit(qsizetype position) const;
    void navigateAppLink(const Record& link, bool madeCall) const;
    void linkDebug(const QString& text) const;

    Initialize* app_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // answers check the app's Helper is still there
    QString domainRoot_;
    QString key_;
    Base64 coder_;
};

#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Initialize;

// Screen views and content events for the analytics service, recorded only while
// the user has given consent (Defaults.gdprEnabled). Collection itself is switched
// on only with consent and off again as soon as consent is gone. A recording
// attempted without consent is dropped and the consent prompt (Messages.checkGdpr)
// is offered instead.
class Stats {
public:
    explicit Stats(Initialize& app);

    // Analytics collection is on (the screen factory asks again while it is off).
    bool collectionEnabled = false;

    // With the analytics service and consent: collection on, the "Build" user
    // property set. Otherwise collection off.
    void enableCollection();

    // "screen_view": screen_name = name, a space, view, two spaces, id; screen_class = view.
    // `build` plays no part.
    void trackScreenView(const QString& build, const QString& name, const QString& view = QStringLiteral("General"),
                         const QString& id = QStringLiteral("NOT SET"));
    // The select-content event: item category, character (the action), item name
    // (the label) and the value as text.
    void trackEvent(const QString& category = {}, const QString& action = {}, const QString& label = {},
                    double value = 0);
    // "screen_view" with the screen name alone.
    void trackPageView(const QString& view);

    // The user property "Build": the reported OS name, "-", the app version.
    QString buildProperty() const;

    // Firebase's published names.
    static inline const QString ScreenViewEvent = QStringLiteral("screen_view");
    static inline const QString SelectContentEvent = QStringLiteral("select_content");

private:
    // Whether a recording may go out now; switches collection to follow consent.
    bool mayRecord();
    void refuse();
    void log(const QString& event, const QList<QPair<QString, QString>>& params);

    Initialize& app_;
};

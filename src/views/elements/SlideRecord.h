#pragma once

#include "platform/Http.h"
#include "runtime/Json.h"
#include "views/elements/LinkAction.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Initialize;

// One slide of a slides answer: its texts and look (aspect_params), its target
// (navigation_params) and the preset override its target screen gets.
struct SlideRecord {
    Record aspect;
    Record navigation;
    Record presetOverride;

    static SlideRecord from(const Record& slide);

    QString title() const { return aspect.str(QStringLiteral("title")); }
    QString subtitle() const { return aspect.str(QStringLiteral("subtitle")); }
    bool hasTitles() const { return !title().isEmpty() || !subtitle().isEmpty(); }
    bool titlesTop() const { return aspect.str(QStringLiteral("titles_position")) == QLatin1String("top"); }
    bool dropShadow() const { return aspect.flag(QStringLiteral("titles_drop_shadow")); }
    quint32 shadowColour() const { return aspect.colour(QStringLiteral("titles_drop_shadow_color"), 0x000000); }
    // The slide's own title (subtitle) colour when it brings one, else `fallback`.
    quint32 titleColour(quint32 fallback) const;
    quint32 subtitleColour(quint32 fallback) const;
    // The picture for this device: the tablet one wins on tablets when set.
    QString image(bool tablet) const;

    QString targetView() const { return navigation.str(QStringLiteral("targetView")); }
    // A slide that takes no taps.
    bool inert() const { return targetView() == QLatin1String("none"); }
    QString eventLabel() const;
    // The go-back flag of the target: absent, empty or 0 is false, anything else true.
    bool canGoBack() const;
    QString screenParams() const;
    // What a tap does: the link action of the slide's target (its ScreenGroup also
    // carries Event_Label) with the slide's own go-back flag and screen parameters.
    LinkAction action() const;
};

// The answer of the slides request: its "elements", in that order. Entries that are
// not records are left out, each with a problem text.
struct SlidesResponse {
    std::vector<SlideRecord> slides;
    QStringList problems;
    static SlidesResponse from(const Record& answer);
};

// The slides request of a slideshow.
struct SlidesQuery {
    QString catid;
    std::optional<bool> cache; // only the slideshow element sends it
    QString sm;                // slideshow_use_sliderman, passed through
    QString ss;                // sliderman_sizes, passed through
};

// GET to the server's index.php: appkey, option, cache (when given), view "slides",
// id, l, and for a logged-in user appinfo (the user id through the app's cipher, as
// the server expects it) and u, then sm and ss.
HttpRequest slidesRequest(const Initialize& app, const SlidesQuery& query);

// Sends the request; `done` runs with the answer while `owner` lives. No answer, or
// one that is not a JSON object, gives a debug message, and its screen (the owner's)
// is not reused from the cache: a later visit asks again.
void loadSlides(Initialize& app, const SlidesQuery& query, std::weak_ptr<const Node> owner,
                std::function<void(const SlidesResponse&)> done);

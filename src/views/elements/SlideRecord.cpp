/*
 * Asks the server for a slideshow's slides and turns the JSON answer into records that the views
 * read. loadSlides() sends what slidesRequest() builds, parses the body, and hands it to
 * SlidesResponse::from(), which makes one SlideRecord per usable entry. A record keeps its three
 * parameter groups as they came; colours, picture, label and link action are worked out from them
 * at each call. Nothing is passed on once the owner view is gone.
 */
#include "views/elements/SlideRecord.h"

#include "Initialize.h"
#include "Startup/AppConfig.h"
#include "Startup/Defaults.h"
#include "Startup/ScreenContainer.h"

#include <QJsonArray>

namespace {

const QString kApplication = QStringLiteral("application");

} // namespace

SlideRecord SlideRecord::from(const Record& slide)
{
    SlideRecord r;
    r.aspect = slide.record(QStringLiteral("aspect_params"));
    r.navigation = slide.record(QStringLiteral("navigation_params"));
    r.presetOverride = slide.record(QStringLiteral("preset_override"));
    return r;
}

quint32 SlideRecord::titleColour(quint32 fallback) const
{
    // Both are needed, the switch and a colour: with the switch on but the colour empty, the slide
    // still gets the fallback.
    if (aspect.flag(QStringLiteral("element_custom_color_use")) && !aspect.isEmpty(QStringLiteral("element_base_color")))
        return aspect.colour(QStringLiteral("element_base_color"), fallback);
    return fallback;
}

quint32 SlideRecord::subtitleColour(quint32 fallback) const
{
    if (aspect.flag(QStringLiteral("element_custom_color_use")) &&
        !aspect.isEmpty(QStringLiteral("element_secondary_color")))
        return aspect.colour(QStringLiteral("element_secondary_color"), fallback);
    return fallback;
}

QString SlideRecord::image(bool tablet) const
{
    const QString tabletImage = aspect.str(QStringLiteral("slide_image_tablet"));
    // A tablet without a picture of its own falls through to the phone picture.
    if (tablet && !tabletImage.isEmpty())
        return tabletImage;
    return aspect.str(QStringLiteral("slide_image_phone"));
}

QString SlideRecord::eventLabel() const
{
    return navigation.isEmpty(QStringLiteral("Event_label")) ? QString() : navigation.str(QStringLiteral("Event_label"));
}

bool SlideRecord::canGoBack() const
{
    const QJsonValue v = navigation.value(QStringLiteral("canGoBack"));
    if (v.isUndefined() || v.isNull() || Loose::isEmpty(v))
        return false;
    return !Loose::equals(v, QJsonValue(0));
}

QString SlideRecord::screenParams() const
{
    return navigation.contains(QStringLiteral("screenParams")) ? navigation.str(QStringLiteral("screenParams"))
                                                                : QString();
}

LinkAction SlideRecord::action() const
{
    // The two fields set below replace whatever the constructor left in them, so this class's own
    // rules for the flag and the parameters hold.
    LinkAction a(navigation, presetOverride);
    a.screenGroup.set(QStringLiteral("Event_Label"), eventLabel());
    a.canGoBack = canGoBack();
    a.screenParams = screenParams();
    return a;
}

SlidesResponse SlidesResponse::from(const Record& answer)
{
    SlidesResponse r;
    const QJsonValue elements = answer.value(QStringLiteral("elements"));
    if (!elements.isArray()) {
        // A missing or null list counts as no slides and is not reported; any other value that is
        // not an array is.
        if (!elements.isUndefined() && !elements.isNull())
            r.problems << QStringLiteral("the slides answer's \"elements\" is not a list");
        return r;
    }
    // Counts the entries of the server's list, left-out ones too. For [record, 5, record] the
    // problem text names slide 1, while the kept slides get the indexes 0 and 1.
    int i = 0;
    for (const QJsonValue& v : elements.toArray()) {
        if (v.isObject())
            r.slides.push_back(SlideRecord::from(Record(v.toObject())));
        else
            r.problems << QStringLiteral("slide %1 is not a record and is left out").arg(i);
        ++i;
    }
    return r;
}

HttpRequest slidesRequest(const Initialize& app, const SlidesQuery& query)
{
    const AppConfig& config = app.config();
    FormVars vars = {{QStringLiteral("appkey"), config.APP_KEY}, {QStringLiteral("option"), AppConstants::QEL_CODENAME}};
    // Three cases: unset sends no key at all, false sends "0" and true sends "1".
    if (query.cache)
        vars.push_back({QStringLiteral("cache"), *query.cache ? QStringLiteral("1") : QStringLiteral("0")});
    const Defaults* d = app.get<Defaults>();
    vars.push_back({QStringLiteral("view"), QStringLiteral("slides")});
    vars.push_back({QStringLiteral("id"), query.catid});
    // Without Defaults the key is still sent, with an empty value.
    vars.push_back({QStringLiteral("l"), d ? d->usergroups : QString()});
    if (d && d->sendsUserId()) {
        vars.push_back({QStringLiteral("appinfo"), app.helper().encrypt(d->userid)});
        vars.push_back({QStringLiteral("u"), d->userid});
    }
    vars.push_back({QStringLiteral("sm"), query.sm});
    vars.push_back({QStringLiteral("ss"), query.ss});
    // The base URL ends with "/" (the settings see to it).
    return HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), vars);
}

void loadSlides(Initialize& app, const SlidesQuery& query, std::weak_ptr<const Node> owner,
                std::function<void(const SlidesResponse&)> done)
{
    // Without a transport nothing is sent and `done` never runs.
    HttpTransport* http = app.platform().http.get();
    if (!http)
        return;
    // The handler holds the app by plain pointer, so the app must still exist when an answer
    // arrives for a living owner.
    Initialize* a = &app;
    const QString catid = query.catid;
    http->send(slidesRequest(app, query), [a, owner, catid, done = std::move(done)](const HttpResponse& r) {
        // The locked pointer keeps the view alive until the handler ends, `done` included.
        const auto view = owner.lock();
        if (!view)
            return;
        QString why = r.error;
        std::optional<Record> answer;
        if (r.ok)
            answer = Record::parse(r.body, &why);
        if (!answer) {
            a->debug(kApplication, QStringLiteral("slides %1: no usable answer (%2)").arg(catid, why));
            const auto* bound = dynamic_cast<const ScreenBound*>(view.get());
            // A view that is ScreenBound names its screen itself; for other nodes the screen is
            // looked up from the node.
            if (const ScreenPtr screen = bound ? bound->screenContainer() : ScreenContainer::of(view.get()))
                screen->bodyFailed = true;
            return;
        }
        const SlidesResponse slides = SlidesResponse::from(*answer);
        // Problems are only logged: `done` still gets the remaining slides, possibly none.
        for (const QString& problem : slides.problems)
            a->debug(kApplication, QStringLiteral("slides %1: %2").arg(catid, problem));
        done(slides);
    });
}

// The element list of a "screen" body: each element's view made by class name, given
// its records, placed on the content area as a flow of rows and boxes and added; the
// views lay themselves out when first shown. Also the favourite control of an
// element screen's header bar.
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/ElementView.h"
#include "Startup/FavoriteControl.h"
#include "Startup/Geo.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kApplication = QStringLiteral("application");

// A line closes once its widths add up to this (three thirds of 33.3333 do).
constexpr double kLineFull = 99.9999;

struct ElementClass {
    QString className;
    QString typeKey; // the element's own record: link_params, textual_params, ...
};

// The view class and type record of an element by its type; nullopt (and the reason)
// for a type or layout the app has no view for.
std::optional<ElementClass> classOf(const Record& element, QString* why)
{
    const QString type = Loose::text(element.value(QStringLiteral("type")));
    if (type == QLatin1String("1")) {
        const QString layout = element.record(QStringLiteral("link_params")).str(QStringLiteral("layout"));
        if (layout.isEmpty()) {
            *why = QStringLiteral("a link without a layout");
            return std::nullopt;
        }
        return ElementClass{layout, QStringLiteral("link_params")};
    }
    if (type == QLatin1String("2"))
        return ElementClass{QStringLiteral("textualRow"), QStringLiteral("textual_params")};
    if (type == QLatin1String("3")) {
        const bool info = element.record(QStringLiteral("setting_params")).str(QStringLiteral("settingType")) ==
                          QLatin1String("info");
        return ElementClass{info ? QStringLiteral("infoRow") : QStringLiteral("settingRow"),
                            QStringLiteral("setting_params")};
    }
    if (type == QLatin1String("4"))
        return ElementClass{QStringLiteral("slideshowRow"), QStringLiteral("slideshow_params")};
    *why = QStringLiteral("the element type \"%1\" is none the app knows").arg(type);
    return std::nullopt;
}

// Elements that are not shown now, and why ("" when shown).
QString skipReason(Initialize& app, const Record& element)
{
    const QJsonValue onGeo = element.record(QStringLiteral("aspect_params")).value(QStringLiteral("element_show_onGeo_unavailable"));
    if (onGeo.isString() && onGeo.toString() == QLatin1String("0")) {
        const Defaults* defaults = app.get<Defaults>();
        const Geo* geo = app.get<Geo>();
        // A run without device services has no location service to miss.
        const bool servicesMissing = app.platform().device && (!geo || !geo->locationAvailable());
        if ((defaults && !defaults->geoEnabled) || servicesMissing)
            return QStringLiteral("shown only with location");
    }
    const Record nav = element.record(QStringLiteral("navigation_params"));
    if (nav.str(QStringLiteral("targetView")) == QLatin1String("system") &&
        nav.str(QStringLiteral("systemCall")) == QLatin1String("user")) {
        const Conf* conf = app.get<Conf>();
        if (conf && conf->Params.str(QStringLiteral("users_enabled")) == QLatin1String("0"))
            return QStringLiteral("users are switched off");
    }
    if (Loose::text(element.value(QStringLiteral("type"))) == QLatin1String("3") &&
        element.record(QStringLiteral("setting_params")).str(QStringLiteral("settingType")) ==
            QLatin1String("vibration")) {
        const Haptics* haptics = app.platform().haptics.get();
        if (!haptics || !haptics->supported())
            return QStringLiteral("the device can't vibrate");
    }
    return {};
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// The width (percent of the design width) an element takes, written into its type
// record, and the height a line it closes advances by.
struct Slot {
    double width = 100;
    double advance = 0;
};

Slot slotOf(const Initialize& app, const ScreenContainer& screen, const QString& className, Record& typeParams,
            double measuredHeight)
{
    const Stg* stg = app.get<Stg>();
    const Dev* dev = app.get<Dev>();
    const bool tablet = dev && dev->isTablet();
    const double baseW = stg && stg->baseW > 0 ? stg->baseW : 400;
    // On tablets the "_t" height, even when empty: a missing one is 0 high. The setting,
    // info and diagnostics rows take the phone height then, as they lay themselves out,
    // or they would pile up on tablets. A size below 0 takes no room, as the views draw
    // it (it would pull the next element back over it).
    const bool phoneHeightFallback = className == QLatin1String("settingRow") ||
                                     className == QLatin1String("BKP_settingRow") ||
                                     className == QLatin1String("infoRow") || className == QLatin1String("firebaseRow");
    const QJsonValue height = phoneHeightFallback ? typeParams.device(QStringLiteral("element_height"), tablet)
                                                  : typeParams.value(tablet ? QStringLiteral("element_height_t")
                                                                            : QStringLiteral("element_height"));
    const double ownHeight = std::max(0.0, finiteOr(Loose::number(height), 0));

    Slot slot;
    if (className == QLatin1String("LinkRow") || className == QLatin1String("LinkRow_L") ||
        className == QLatin1String("LinkRow_XL") || className == QLatin1String("FontsetRow")) {
        slot.advance = measuredHeight;
    } else if (className == QLatin1String("LinkBox_half")) {
        slot.width = 50;
        slot.advance = baseW * 50 / 100;
        // A half box never shows its suggested height here.
        typeParams.set(QStringLiteral("element_height"), false);
        typeParams.set(QStringLiteral("element_height_t"), false);
        typeParams.set(QStringLiteral("show_suggested_height"), false);
    } else if (className == QLatin1String("LinkBox_third")) {
        slot.width = 33.3333;
        slot.advance = std::trunc(baseW * 33.3333 / 100);
    } else if (className == QLatin1String("LinkRow_dinamic") || className == QLatin1String("LinkBox_dinamic")) {
        slot.width = std::max(0.0, finiteOr(Loose::number(typeParams.value(QStringLiteral("element_width"))), 0));
        slot.advance = ownHeight;
        return slot; // the server's width stays as it is
    } else if (className == QLatin1String("slideshowRow") &&
               typeParams.flag(QStringLiteral("slideshow_full_height"))) {
        const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
        slot.advance = ((stg ? stg->stageH : 0) - screen.fixedHeadersH) / scale;
    } else {
        slot.advance = ownHeight;
    }
    typeParams.set(QStringLiteral("element_width"), slot.width);
    return slot;
}

// The favourite control of an element screen's header bar, when its preset allows it
// and the bar has the control: it stores what the bar shows and where the screen was
// opened from.
void wireFavourite(Initialize& app, const ScreenPtr& screen)
{
    if (!screen->presets.flag(QStringLiteral("can_be_favorite")) || !screen->headerBar ||
        !screen->headerBar->child(QStringLiteral("subMenu")))
        return;
    const std::weak_ptr<ScreenContainer> weak = screen;
    FavoriteControl::Wiring wiring;
    wiring.isFavorite = screen->isFavorite;
    wiring.feedback = true;
    wiring.entry = [weak] {
        FavoriteControl::Entry f;
        const ScreenPtr s = weak.lock();
        if (!s)
            return f;
        const QString name = s->datas.str(QStringLiteral("name"));
        // The screen's name when the bar has no title field.
        f.title = s->headerBar && s->headerBar->child(QStringLiteral("TitleTF"))
                      ? FavoriteControl::barText(*s, QStringLiteral("TitleTF"))
                      : name;
        f.subtitle = FavoriteControl::barText(*s, QStringLiteral("SubtitleTF"));
        // Opened again under the name it was opened with, not the bar's cut texts.
        f.headerTitle = name;
        const NodePtr caller = s->caller.lock();
        if (!caller)
            return f;
        // The link that opened the screen: its icon, its header title, and the title
        // of the screen that held it.
        if (ElementView* link = ElementView::of(*caller)) {
            f.image = link->AspectParams.str(QStringLiteral("element_icon"));
            if (!link->NavigationParams.isEmpty(QStringLiteral("target_headerbar_title")))
                f.headerTitle = link->NavigationParams.str(QStringLiteral("target_headerbar_title"));
        }
        if (const ScreenPtr from = ScreenContainer::of(caller.get()))
            f.subtext = FavoriteControl::barText(*from, QStringLiteral("TitleTF"));
        return f;
    };
    FavoriteControl::wire(app, screen, std::move(wiring));
}

} // namespace

void Contents::renderElements(const ScreenPtr& screen)
{
    if (!screen)
        return;
    const std::shared_ptr<ContentContainer> content = screen->contentContainer;
    ViewFactory* factory = app_.get<ViewFactory>();
    const Stg* stg = app_.get<Stg>();
    const Conf* conf = app_.get<Conf>();
    const double baseW = stg && stg->baseW > 0 ? stg->baseW : 400;
    const double p = conf ? finiteOr(conf->Params.num(QStringLiteral("default_indent"), 0), 0) : 0;
    const QJsonArray elements = screen->elements.toArray();

    if (content && factory) {
        const NodePtr marker = factory->create(QStringLiteral("EmptyContentHeightMarker"));
        wireFavourite(app_, screen);

        const bool animate = screen->presets.flag(QStringLiteral("elements_use_animation"));
        const double animationTime =
            conf ? finiteOr(conf->Params.num(QStringLiteral("content_animation_time"), 0), 0) : 0;
        std::shared_ptr<Timeline> fadeIns = animate ? app_.tweens().timeline() : nullptr;

        QJsonArray stored;
        double occupancy = 0;
        double lastAdvance = 0;
        for (const QJsonValue& value : elements) {
            if (!value.isObject()) {
                app_.debug(kApplication, QStringLiteral("Screen %1: an element that is not a record is skipped").arg(screen->name()));
                stored.append(value);
                continue;
            }
            Record element(value.toObject());
            const QString id = Loose::text(element.value(QStringLiteral("id")));
            if (const QString why = skipReason(app_, element); !why.isEmpty()) {
                stored.append(value);
                continue;
            }
            QString why;
            const std::optional<ElementClass> cls = classOf(element, &why);
            if (!cls || !factory->knows(cls->className)) {
                app_.debug(kApplication, QStringLiteral("Screen %1: element %2 skipped: %3")
                                             .arg(screen->name(), id,
                                                  cls ? QStringLiteral("no view \"%1\"").arg(cls->className) : why));
                stored.append(value);
                continue;
            }
            const NodePtr view = factory->create(cls->className);
            ElementView* props = view ? ElementView::of(*view) : nullptr;
            if (!props) {
                app_.debug(kApplication, QStringLiteral("Screen %1: element %2 skipped: \"%3\" is no element view")
                                             .arg(screen->name(), id, cls->className));
                stored.append(value);
                continue;
            }
            Record typeParams = element.record(cls->typeKey);
            props->setScreenContainer(screen);
            props->id = id;
            props->TypeParams = typeParams;
            props->AspectParams = element.record(QStringLiteral("aspect_params"));
            props->NavigationParams = element.record(QStringLiteral("navigation_params"));
            props->PresetOverride = element.record(QStringLiteral("preset_override"));
            view->setName(QStringLiteral("element-") + id);
            view->setPosition(content->nextX, content->nextY);
            content->addChild(view);

            if (fadeIns) {
                const double placeY = view->y();
                const double fromY = placeY == 0 ? 0 : placeY - 2 * p;
                view->setAlpha(0);
                view->setY(fromY);
                TweenVars vars;
                vars.from = {{QStringLiteral("alpha"), 0}, {QStringLiteral("y"), fromY}};
                vars.to = {{QStringLiteral("alpha"), 1}, {QStringLiteral("y"), placeY}};
                fadeIns->append(view, animationTime, vars);
            }

            // Measured right after it was added: its template's height.
            const Slot slot = slotOf(app_, *screen, cls->className, typeParams, view->height());
            element.set(cls->typeKey, typeParams.json());
            stored.append(element.json());

            occupancy += slot.width;
            lastAdvance = slot.advance;
            if (occupancy >= kLineFull) {
                content->nextX = 0;
                content->nextY += slot.advance;
                occupancy = 0;
            } else {
                content->nextX += baseW * slot.width / 100;
            }
            if (marker)
                marker->setY(content->nextY);
        }
        // A line that never filled up is closed too, or the content would end at its top.
        if (occupancy > 0) {
            content->nextX = 0;
            content->nextY += lastAdvance;
            if (marker)
                marker->setY(content->nextY);
        }
        if (marker && !elements.isEmpty())
            content->addChild(marker);
        if (fadeIns && fadeIns->stepCount() > 0)
            fadeIns->play();
        screen->elements = stored;
    }
    createScrollerLater(screen, 0);
    removePreloader();
}

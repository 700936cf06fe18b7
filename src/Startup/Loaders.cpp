/*
 * Fetches images and icons and hangs each one as a child node in the container that asked for it.
 * The public load methods pack their arguments into a Load; start works out the pixel size, has
 * keepOnServer check the addresses and passes the request to the platform's image loader. The
 * answer comes back to finish, which draws the image or reports the failure. Everything finish
 * needs travels by value in the Load, so loads running side by side share no state here. The
 * callbacks hold the service's life token and the container weakly and test both before use.
 */
#include "Startup/Loaders.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/FrameStates.h"
#include "Startup/WebPages.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Device pixels per container unit, so an image in a scaled view stays sharp. Held
// to 1..4 and to at most 8192 pixels a side.
double densityFor(const Node& container, QSizeF area)
{
    const QTransform t = container.localToGlobalTransform();
    // The hypotenuses give the length of each transformed axis, so rotation does not disturb the
    // result: a view scaled by 2 and turned by 90 degrees has m11 = 0 and m12 = 2, which still
    // gives 2. The larger axis decides when the scales differ.
    double d = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (!std::isfinite(d))
        d = 1;
    d = std::clamp(d, 1.0, 4.0);
    const double longest = std::max(area.width(), area.height());
    // An area 3000 units long at density 4 would need 12000 pixels, so its density drops to 8192 /
    // 3000, about 2.73. The outer max keeps the density from falling below 1.
    if (longest * d > 8192)
        d = std::max(1.0, 8192 / longest);
    return d;
}

// The area a load fills: a size of 0 or less takes the container's current one.
QSizeF areaFor(const Node& container, double width, double height)
{
    // Each side is decided separately, so a caller may fix the width and leave the height to the
    // container.
    return QSizeF(width > 0 ? width : container.width(), height > 0 ? height : container.height());
}

} // namespace

// What one load carries from the call to its answer. It is copied into the callback, so it must
// not hold the container or the target strongly, or a pending load would keep views alive.
struct Loaders::Load {
    ImageRequest request;
    QSizeF area; // container units; the request's area is in device pixels
    double density = 1;
    QString name;
    double tweenTime = 0;
    QString eventName;
    bool icon = false;
    QString action;
    std::weak_ptr<Node> actionTarget;
    bool hadParent = false;
    bool wasOnStage = false;

    // Sets the address and fitting options common to all loads; the rest keeps its defaults, which
    // mean no fade, no event and no icon handling.
    static Load fitted(const QString& url, const QString& scale, const QString& vAlign, const QString& hAlign,
                       bool crop)
    {
        Load load;
        load.request.url = QUrl(url);
        load.request.scale = ImageFit::scaleMode(scale);
        load.request.vAlign = ImageFit::vAlign(vAlign);
        load.request.hAlign = ImageFit::hAlign(hAlign);
        load.request.crop = crop;
        return load;
    }
};

Loaders::Loaders(Initialize& app) : app_(app) {}

Loaders::~Loaders() = default;

void Loaders::loadImage(const QString& image, double tweenTime, const NodePtr& container, double width, double height,
                        const QString& name, const QString& scale, const QString& vAlign, const QString& hAlign,
                        bool /*registration*/, const QString& eventName, bool noCache, bool crop,
                        const QString& /*caller*/)
{
    if (!container) {
        app_.debug(QStringLiteral("application"), QStringLiteral("loadImage without a container: ") + image);
        return;
    }
    Load load = Load::fitted(image, scale, vAlign, hAlign, crop);
    load.request.noCache = noCache;
    load.name = name.isEmpty() ? DefaultImageName : name;
    load.tweenTime = std::isfinite(tweenTime) ? tweenTime : 0;
    load.eventName = eventName;
    // The area is settled now: resizing the container while the image is under way does not change
    // the fit.
    load.area = areaFor(*container, width, height);
    start(std::move(load), container);
}

void Loaders::loadImageAlternate(const QString& image, const QString& alternative, double /*tweenTime*/,
                                 const NodePtr& container, double width, double height, const QString& /*name*/,
                                 const QString& scale, const QString& vAlign, const QString& hAlign,
                                 bool /*registration*/, const QString& eventName, bool noCache, bool crop)
{
    if (!container) {
        app_.debug(QStringLiteral("application"), QStringLiteral("loadImageAlternate without a container: ") + image);
        return;
    }
    Load load = Load::fitted(image, scale, vAlign, hAlign, crop);
    // Both addresses travel in one request, and keepOnServer may move the alternative into first
    // place. No tween time is stored, which is why finish shows this image at once.
    load.request.fallbackUrl = QUrl(alternative);
    load.request.noCache = noCache;
    load.name = DefaultImageName;
    load.eventName = eventName;
    load.area = areaFor(*container, width, height);
    start(std::move(load), container);
}

QString Loaders::iconAddress(const QString& iconName, const std::optional<QString>& folder) const
{
    // A folder that is not given differs from an empty one: the first yields no address, the
    // second falls back to the configured folder.
    if (!folder)
        return {};
    QString dir = *folder;
    if (dir.isEmpty()) {
        const Conf* conf = app_.get<Conf>();
        dir = conf ? conf->Params.str(QStringLiteral("default_icons_folder")) : QString();
    }
    // Names come from presets: keep them inside their path segments.
    return app_.config().DOMAIN_ROOT + QLatin1String("images/") + QString::fromLatin1(QUrl::toPercentEncoding(dir, "/")) +
           QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(iconName)) + QLatin1String(".png");
}

void Loaders::iconpack(const QString& iconName, const NodePtr& container, const std::optional<QString>& folder,
                       const QString& scale, const QString& vAlign, const QString& hAlign, const QString& actionOnLoad,
                       const NodePtr& actionTarget)
{
    if (!folder || !container)
        return;
    Load load = Load::fitted(iconAddress(iconName, folder), scale, vAlign, hAlign, false);
    // The zeros select the container's current size, so the container should have its size before
    // the icon is asked for.
    load.area = areaFor(*container, 0, 0);
    load.name = DefaultImageName;
    load.icon = true;
    load.action = actionOnLoad;
    load.actionTarget = actionTarget;
    start(std::move(load), container);
}

void Loaders::start(Load load, const NodePtr& container)
{
    const QSizeF area = load.area;
    // With an area of 100.4 x 50 and density 1.5 the request is for 151 x 75 pixels. The lower
    // bound of 1 keeps a very thin area from rounding to 0. Without a usable area the request
    // carries an empty size.
    if (area.width() > 0 && area.height() > 0) {
        load.density = densityFor(*container, area);
        load.request.area = QSize(std::max(1, int(std::lround(area.width() * load.density))),
                                  std::max(1, int(std::lround(area.height() * load.density))));
    } else {
        load.density = 1;
        load.request.area = QSize();
    }
    // Noted before the load begins, so that finish can tell a container that was removed from one
    // that had not been added yet; the latter still gets its image.
    load.hadParent = container->parent() != nullptr;
    load.wasOnStage = container->onStage();

    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<Node> target = container;
    // This may rewrite the request, so it has to run before the callbacks below copy the load.
    if (!keepOnServer(load.request)) {
        // Refused: the view hears of it as of a failed load, on a later pass.
        app_.scheduler().callLater(0, [this, alive, target, load] {
            if (!alive.expired())
                finish(load, target, ImageResult{});
        });
        return;
    }
    app_.platform().images->load(load.request, [this, alive, target, load](const ImageResult& result) {
        // The callback holds a bare `this`, so this test must come before any use of a member.
        if (alive.expired())
            return;
        finish(load, target, result);
    });
}

bool Loaders::keepOnServer(ImageRequest& request) const
{
    const QString root = app_.config().DOMAIN_ROOT;
    // The original address is kept for the debug message, because a refusal leaves request.url
    // empty.
    const QUrl asked = request.url;
    QString why;
    request.url = Helper::serverResource(asked, root, &why);
    if (!request.fallbackUrl.isEmpty()) {
        QString fallbackWhy;
        const QUrl fallback = request.fallbackUrl;
        request.fallbackUrl = Helper::serverResource(fallback, root, &fallbackWhy);
        if (request.fallbackUrl.isEmpty())
            app_.debug(QStringLiteral("application"),
                       QStringLiteral("image refused (%1): %2").arg(fallbackWhy, WebPages::forReport(fallback)));
    }
    if (request.url.isEmpty()) {
        app_.debug(QStringLiteral("application"), QStringLiteral("image refused (%1): %2").arg(why, WebPages::forReport(asked)));
        // The main address is unusable, so an accepted alternative takes its place and the emptied
        // slot stops it from being tried twice. If that one is empty or refused too, the url stays
        // empty and the result is false. An empty main address also comes through here, with no
        // reason to report.
        std::swap(request.url, request.fallbackUrl);
    }
    return !request.url.isEmpty();
}

void Loaders::finish(const Load& load, const std::weak_ptr<Node>& weakContainer, const ImageResult& result)
{
    // The lock holds the container until the end, so an event handler that drops its last other
    // reference cannot destroy it midway.
    const NodePtr container = weakContainer.lock();
    if (!container)
        return;
    // Taken out of its tree since the load began: the view gave it up.
    if ((load.hadParent && !container->parent()) || (load.wasOnStage && !container->onStage()))
        return;

    if (!result.ok) {
        if (load.icon) {
            container->removeFromParent();
            return;
        }
        // A load without an event name fails silently towards its view.
        if (!load.eventName.isEmpty())
            container->dispatch(load.eventName + QLatin1String("_error"));
        return;
    }

    auto image = Node::create(load.name);
    const FittedImage& fitted = result.fitted;
    // A successful answer with a null picture still adds an empty node and raises the event.
    if (!fitted.image.isNull()) {
        // Turns device pixels back into container units: 300 pixels at density 1.5 are drawn 200
        // units wide. The offset is scaled the same way, which keeps the alignment.
        const double d = load.density > 0 ? load.density : 1;
        const QRectF dest(fitted.offset.x() / d, fitted.offset.y() / d, fitted.size().width() / d,
                          fitted.size().height() / d);
        if (fitted.rowsWidth > 0)
            image->graphics().drawRows(fitted.image, fitted.rowsWidth, dest);
        else
            image->graphics().drawBitmap(fitted.image, dest);
    }
    const bool fade = load.tweenTime > 0;
    // Made transparent before it is added, so the image cannot show at full strength before the
    // fade starts.
    if (fade)
        image->setAlpha(0);
    container->addChild(image);

    // Icons end here, without event or fade. The action runs after the icon was added, and a
    // target destroyed in the meantime is skipped. Action names other than the two below do
    // nothing.
    if (load.icon) {
        const NodePtr target = load.actionTarget.lock();
        if (target && !load.action.isEmpty()) {
            auto* states = dynamic_cast<FrameStates*>(target.get());
            if (!states)
                app_.debug(QStringLiteral("application"),
                           QStringLiteral("icon action \"%1\" on a view without states").arg(load.action));
            else if (load.action == QLatin1String("nextFrame"))
                states->nextFrame();
            else if (load.action == QLatin1String("play"))
                states->play();
        }
        return;
    }

    // Handlers run with the image already among the children, so they can find it by name; when a
    // fade is due, its alpha is still 0 at that point.
    if (!load.eventName.isEmpty())
        container->dispatch(load.eventName);
    if (fade)
        app_.tweens().fromTo(image, load.tweenTime, {{QStringLiteral("alpha"), 0.0}},
                             TweenVars{.to = {{QStringLiteral("alpha"), 1.0}}});
}

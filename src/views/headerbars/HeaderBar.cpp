/*
 * Gives header bars their shared measurements, colours, images, text formats and way out, so that
 * a concrete bar mainly has to write layout(). The first showing runs layout() once; the helpers
 * it can call read the screen's preset and data afresh through the screen container. Services such
 * as Stg, Conf and Loaders are looked up at each use, and a missing one leads to a fallback value
 * or a skipped step. An exit goes through leaveScreen(), which uses the screen's own input flags
 * as its lock before it hands over to HeaderBarActions.
 */
#include "views/headerbars/HeaderBar.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Loaders.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "views/headerbars/TitlePair.h"
#include "Startup/HeaderBarActions.h"

#include <QColor>

#include <cmath>

HeaderBar::HeaderBar(Initialize& app, QString className) : Node(className), app_(app), className_(std::move(className)) {}

HeaderBar::~HeaderBar() = default;

Record HeaderBar::presets() const
{
    const ScreenPtr screen = screenContainer();
    return screen ? screen->presets : Record();
}

Record HeaderBar::datas() const
{
    const ScreenPtr screen = screenContainer();
    return screen ? screen->datas : Record();
}

double HeaderBar::rowWidth() const
{
    // 400 is the template's authored width, so the row still matches its template when Stg has no
    // usable width.
    const Stg* stg = app_.get<Stg>();
    return stg && stg->baseW > 0 ? stg->baseW : 400.0;
}

double HeaderBar::indent() const
{
    const Conf* conf = app_.get<Conf>();
    const double i = conf ? conf->Params.num(QStringLiteral("default_indent"), 10) : 10;
    // Zero is a valid indent; a negative, infinite or NaN setting falls back to 10 so that it
    // can't spread into the positions computed from it.
    return std::isfinite(i) && i >= 0 ? i : 10;
}

double HeaderBar::topInset() const
{
    const Dev* dev = app_.get<Dev>();
    const Stg* stg = app_.get<Stg>();
    if (!dev || !stg || stg->stageScale <= 0)
        return 0;
    // Dividing by the stage scale turns the correction into base units: 90 at a scale of 3 gives
    // 30, and rowHeight() becomes 86. The check above keeps a zero scale out of the division.
    return dev->deviceTopCorrection / stg->stageScale;
}

bool HeaderBar::tablet() const
{
    const Dev* dev = app_.get<Dev>();
    return dev && dev->isTablet();
}

QString HeaderBar::serverUrl(const QString& path) const { return app_.config().DOMAIN_ROOT + path; }

std::optional<quint32> HeaderBar::Tints::controls() const
{
    if (mode == 1)
        return light;
    if (mode == 2)
        return dark;
    return std::nullopt;
}

HeaderBar::Tints HeaderBar::tints(const QString& baseColourKey) const
{
    // Both shades are worked out whatever the mode. A preset value other than 1 or 2 leaves mode
    // at 0, for which controls() returns nothing and tint() leaves the view as it is.
    Tints t;
    const quint32 base = presets().colour(baseColourKey, 0xFFFFFF);
    const double intensity = presets().num(QStringLiteral("headerbar_colorize_intensity"), 0);
    t.light = Ui::brightenColor(base, intensity);
    t.dark = Ui::darkenColor(base, intensity);
    const QJsonValue mode = presets().value(QStringLiteral("headerbar_colorize_ui"));
    if (Loose::equals(mode, QStringLiteral("1")))
        t.mode = 1;
    else if (Loose::equals(mode, QStringLiteral("2")))
        t.mode = 2;
    return t;
}

void HeaderBar::tint(Node& view, std::optional<quint32> colour)
{
    if (colour)
        Ui::setColor(view, *colour, view.alpha());
}

void HeaderBar::placeBackgroundImage()
{
    const NodePtr holder = child(QStringLiteral("bkgImageContainer"));
    if (!holder)
        return;
    const QString path = presets().deviceStr(QStringLiteral("headerbar_background_image"), tablet());
    if (path.isEmpty()) {
        holder->removeFromParent();
        return;
    }
    holder->setPosition(0, 0);
    auto box = Node::create(QStringLiteral("bkgImageBox"));
    // The fully transparent rectangle gives the still empty box the row's extent without showing
    // anything.
    box->graphics().beginFill(Qt::black, 0);
    box->graphics().drawRect(0, 0, rowWidth(), rowHeight());
    holder->addChild(box);
    const auto or_ = [this](const QString& key, const QString& fallback) {
        const QString v = presets().str(key);
        return v.isEmpty() ? fallback : v;
    };
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(serverUrl(path), 0.5, box, rowWidth(), rowHeight(), {},
                           or_(QStringLiteral("headerbar_background_scale"), QStringLiteral("proportionalOutside")),
                           or_(QStringLiteral("headerbar_background_vAlign"), QStringLiteral("center")),
                           or_(QStringLiteral("headerbar_background_hAlign"), QStringLiteral("center")));
}

bool HeaderBar::loadScreenIcon(const NodePtr& box, const QString& hAlign)
{
    if (!box)
        return false;
    const QString path = presets().str(QStringLiteral("headerbar_icon"));
    if (path.isEmpty()) {
        box->removeFromParent();
        return false;
    }
    // The box's own bounds set the size of the icon, so they are read before the image is
    // requested.
    const QRectF area = box->bounds();
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(serverUrl(path), 0.5, box, area.width(), area.height(), {},
                           QStringLiteral("proportionalInside"), QStringLiteral("center"), hAlign);
    // True means that the preset names an icon, not that the picture has arrived or that a loader
    // was there to fetch it.
    return true;
}

void HeaderBar::loadIcon(const QString& name, const NodePtr& box) const
{
    if (Loaders* loaders = app_.get<Loaders>(); loaders && box)
        loaders->iconpack(name, box, iconsFolder());
}

void HeaderBar::setTitle(const QString& title)
{
    if (const auto field = childAs<TextField>(*this, QStringLiteral("TitleTF")))
        field->setText(title);
}

void HeaderBar::onTap(const NodePtr& area, std::function<void()> action)
{
    if (!area)
        return;
    // weak_from_this() is empty until a shared_ptr owns the bar, so this can't be called usefully
    // from a constructor.
    area->addListener(
        PointerEvents::Click, [action = std::move(action)](Event&) { action(); }, weak_from_this());
}

bool HeaderBar::backHidden() const
{
    const NodePtr back = child(QStringLiteral("backBtn"));
    // A bar without a backBtn doesn't count as hidden; only a button that exists and is invisible
    // does.
    return back && !back->visible();
}

void HeaderBar::feedback() const
{
    if (Effects* effects = app_.get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
}

bool HeaderBar::leaveScreen(bool withFeedback)
{
    const NodePtr screen = screenView();
    // Switched-off children mark a screen that is already leaving, so a second tap gets neither
    // feedback nor another exit. The flags are set before screenExit() so that a call made during
    // the exit is stopped here too.
    if (screen && !screen->mouseChildren())
        return false;
    if (screen) {
        screen->setMouseEnabled(false);
        screen->setMouseChildren(false);
    }
    if (withFeedback)
        feedback();
    if (HeaderBarActions* a = actions())
        a->screenExit(screen);
    return true;
}

HeaderBarActions* HeaderBar::actions() const
{
    HeaderBarActions* a = app_.get<HeaderBarActions>();
    if (!a)
        debug(QStringLiteral("no header bar actions on this app"));
    return a;
}

void HeaderBar::debug(const QString& text) const { app_.debug(QStringLiteral("application"), name() + ": " + text); }

TextFormat HeaderBar::textFormat(const QString& fontKey, const QString& sizeKey, const QString& spacingKey,
                                 const TextFormat& authored) const
{
    TextFormat f = authored;
    const QString font = presets().str(fontKey);
    if (!font.isEmpty())
        f.font = font;
    // The fraction is cut off, so 16.9 becomes 16, while 0.5 becomes 0 and keeps the authored
    // size.
    const double size = std::trunc(presets().num(sizeKey, 0));
    if (std::isfinite(size) && size > 0)
        f.size = size;
    if (!spacingKey.isEmpty()) {
        const QString spacing = presets().str(spacingKey);
        const double s = presets().num(spacingKey, 0);
        // An empty or "0" spacing counts as not set and keeps the authored one; negative values
        // pass and tighten the text.
        if (!spacing.isEmpty() && spacing != QLatin1String("0") && std::isfinite(s))
            f.letterSpacing = s;
    }
    return f;
}

void HeaderBar::onFirstShown()
{
    if (!laidOut_) {
        // Set before layout() runs, so that a showing triggered from inside it can't start a
        // second layout.
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

void HeaderBar::fitLine(TextField& field, double maxWidth)
{
    if (field.width() <= maxWidth || maxWidth <= 0)
        return;
    const QString text = field.text();
    int lo = 0, hi = TitlePair::length(text);
    // Binary search for the most characters that fit with the dots. With 10 characters of which 6
    // fit, mid goes 5, 8, 6, 7 and lo ends at 6. Rounding mid up matters: at lo 6 and hi 7,
    // rounding down would try 6 for ever.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        field.setText(TitlePair::left(text, mid).trimmed() + QStringLiteral("..."));
        if (field.width() <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The last width tried may have been too wide (7 in the example), so the text is set again
    // from lo. If no character fits, only the dots remain.
    field.setText(TitlePair::left(text, lo).trimmed() + QStringLiteral("..."));
}

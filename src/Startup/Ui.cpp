/*
 * Computes colours channel by channel and sizes views from the stage metrics. The colour functions
 * split a colour into its channels, change each as a double and round once when packing them
 * again. The sizing and layout functions look up Stg, Conf or Dev in the app on each call, so they
 * work before those exist, with a fallback value or by leaving the size alone.
 */
#include "Startup/Ui.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Stg.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

double percentOf(double p)
{
    // NaN and both infinities become 0, so an infinite percentage changes nothing instead of
    // counting as 100.
    return std::isfinite(p) ? std::clamp(p, 0.0, 100.0) : 0.0;
}

int channel(double c)
{
    return static_cast<int>(std::clamp(std::floor(c + 0.5), 0.0, 255.0));
}

template <class F>
quint32 eachChannel(quint32 colour, F f)
{
    const Ui::Rgb c = Ui::hexToRgb(colour);
    return Ui::rgbToHex(f(c.r), f(c.g), f(c.b));
}

} // namespace

Ui::Ui(Initialize& app) : app_(app) {}

void Ui::setColor(Node& view, quint32 colour, double alpha, double amount)
{
    const Rgb c = hexToRgb(colour);
    view.setTint(QColor(c.r, c.g, c.b), amount);
    view.setAlpha(alpha);
}

quint32 Ui::brightenColor(quint32 colour, double percent)
{
    const double p = percentOf(percent);
    // Moves each channel towards 255: 0x000000 at 50 percent gives 127.5, rounded to 128, so
    // 0x808080.
    return eachChannel(colour, [p](int c) { return c + (255 - c) * p / 100; });
}

quint32 Ui::darkenColor(quint32 colour, double percent)
{
    const double p = percentOf(percent);
    return eachChannel(colour, [p](int c) { return c * (1 - p / 100); });
}

Ui::Rgb Ui::hexToRgb(quint32 colour)
{
    // Bits above the lowest 24 are dropped, so an alpha byte in the colour has no effect.
    return {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}

quint32 Ui::rgbToHex(double r, double g, double b)
{
    // NaN passes through clamp unchanged and converting it to an integer is undefined, so it is
    // caught here and counts as 0.
    const auto ch = [](double v) { return std::isfinite(v) ? quint32(channel(v)) : 0u; };
    return ch(r) * 65536 + ch(g) * 256 + ch(b);
}

void Ui::resizeObj(Node& view, std::optional<double> x, std::optional<double> y, std::optional<double> width,
                   bool proportional) const
{
    const Stg* stg = app_.get<Stg>();
    // A given width needs no stage metrics. With neither, width and scale stay as they are, but x
    // and y below are still set.
    if (!width && !stg) {
        app_.debug(QStringLiteral("application"), QStringLiteral("resizeObj: no stage metrics yet"));
    } else {
        view.setWidth(width ? *width : stg->stageW);
        if (proportional)
            view.setScaleY(view.scaleX());
    }
    if (x)
        view.setX(*x);
    if (y)
        view.setY(*y);
}

void Ui::scaleObj(Node& view) const
{
    const Stg* stg = app_.get<Stg>();
    if (!stg) {
        app_.debug(QStringLiteral("application"), QStringLiteral("scaleObj: no stage metrics yet"));
        return;
    }
    // Both sizes are read before either is set, so setting the width can't affect the height used.
    // Repeated calls add up: 100 at scale 1.5 becomes 150, then 225.
    const double w = view.width();
    const double h = view.height();
    view.setWidth(w * stg->stageScale);
    view.setHeight(h * stg->stageScale);
}

void Ui::addShadow(Node& /*view*/, quint32 /*colour*/, int /*thickness*/, int /*strength*/) {}

namespace UiLayout {

double indent(const Initialize& app)
{
    const Conf* conf = app.get<Conf>();
    // NAN stands for a missing Conf, so it takes the same way to 10 as an unreadable value. Zero
    // and negative numbers are kept.
    const double p = conf ? Loose::number(conf->Params.value(QStringLiteral("default_indent"))) : NAN;
    return std::isfinite(p) ? p : 10;
}

double rowWidth(const Initialize& app)
{
    const Stg* stg = app.get<Stg>();
    return stg && stg->baseW > 0 ? stg->baseW : 400;
}

bool tablet(const Initialize& app)
{
    const Dev* dev = app.get<Dev>();
    return dev && dev->isTablet();
}

} // namespace UiLayout

/*
 * Computes easing curves, which turn a progress from 0 to 1 into an eased value, and finds them by
 * names such as "Quad.easeOut". The curves keep no state. Ease-out forms mirror the ease-in ones,
 * and in-out forms join two half-size copies at 0.5. find() splits the name and looks the family
 * up in a table; byName() adds a fallback for unknown names.
 */
#include "runtime/Easing.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace Easing {

namespace {
// Sets how far the back curves overshoot: with this value backOut peaks at about 1.1.
constexpr double kBack = 1.70158;
constexpr double kPi = std::numbers::pi;

template <int N>
double powIn(double t)
{
    double r = 1;
    for (int i = 0; i < N; ++i)
        r *= t;
    return r;
}
// The ease-in curve turned by half a circle: powOut<2>(0.25) is 1 - 0.75² = 0.4375.
template <int N>
double powOut(double t)
{
    return 1 - powIn<N>(1 - t);
}
template <int N>
double powInOut(double t)
{
    return t < 0.5 ? powIn<N>(2 * t) / 2 : 1 - powIn<N>(2 - 2 * t) / 2;
}
} // namespace

double linear(double t) { return t; }
double quadIn(double t) { return powIn<2>(t); }
double quadOut(double t) { return powOut<2>(t); }
double quadInOut(double t) { return powInOut<2>(t); }
double cubicIn(double t) { return powIn<3>(t); }
double cubicOut(double t) { return powOut<3>(t); }
double cubicInOut(double t) { return powInOut<3>(t); }
double quartIn(double t) { return powIn<4>(t); }
double quartOut(double t) { return powOut<4>(t); }
double quartInOut(double t) { return powInOut<4>(t); }
double quintIn(double t) { return powIn<5>(t); }
double quintOut(double t) { return powOut<5>(t); }
double quintInOut(double t) { return powInOut<5>(t); }

double sineIn(double t) { return 1 - std::cos(t * kPi / 2); }
double sineOut(double t) { return std::sin(t * kPi / 2); }
double sineInOut(double t) { return -(std::cos(kPi * t) - 1) / 2; }

// The power never reaches 0: at t = 0 it is 2^-10, about 0.001, so the start is set exactly.
// expoOut does the same at its end.
double expoIn(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double expoOut(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double expoInOut(double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}

// max() keeps the root real when t strays outside 0 to 1 or rounding goes below zero; otherwise
// the result would be NaN.
double circIn(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }
double circOut(double t) { return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1))); }
double circInOut(double t)
{
    return t < 0.5 ? (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2
                   : (std::sqrt(std::max(0.0, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
}

// Dips below zero before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. Callers
// must cope with values outside 0 to 1.
double backIn(double t) { return t * t * ((kBack + 1) * t - kBack); }
double backOut(double t)
{
    const double u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
double backInOut(double t)
{
    // Each half is drawn at half height, so the constant is raised to keep the overshoot near 10 %
    // of the full range.
    constexpr double s = kBack * 1.525;
    const double u = 2 * t;
    if (u < 1)
        return u * u * ((s + 1) * u - s) / 2;
    const double v = u - 2;
    return (v * v * ((s + 1) * v + s) + 2) / 2;
}

// Amplitude 1, period 0.3 (0.45 for in-out), as the classic equations.
double elasticIn(double t)
{
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    // The shift of a quarter period puts the sine at -1 when u is 0, so the curve arrives at 1.
    constexpr double p = 0.3, s = p / 4;
    const double u = t - 1;
    return -(std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p));
}
double elasticOut(double t)
{
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    constexpr double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}
double elasticInOut(double t)
{
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    // u runs from -1 to 1, and both branches give 0.5 at u = 0, so the halves meet without a jump.
    constexpr double p = 0.3 * 1.5, s = p / 4;
    const double u = 2 * t - 1;
    if (u < 0)
        return -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p);
    return std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) * 0.5 + 1;
}

// Four parabolas of the same steepness, shifted to follow each other. 7.5625 is 2.75², so the
// first reaches 1 at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375. For example, t
// = 0.5 falls in the second: 7.5625 * 0.04545² + 0.75 = 0.765625.
double bounceOut(double t)
{
    if (t < 1 / 2.75)
        return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounceIn(double t) { return 1 - bounceOut(1 - t); }
double bounceInOut(double t) { return t < 0.5 ? bounceIn(2 * t) / 2 : bounceOut(2 * t - 1) / 2 + 0.5; }

namespace {
struct Family {
    Fn in, out, inOut;
};

// The table is built on the first lookup and then shared. "Strong" is another name for the Quint
// curves.
const QHash<QString, Family>& families()
{
    static const QHash<QString, Family> table = {
        {QStringLiteral("Linear"), {linear, linear, linear}},
        {QStringLiteral("Quad"), {quadIn, quadOut, quadInOut}},
        {QStringLiteral("Cubic"), {cubicIn, cubicOut, cubicInOut}},
        {QStringLiteral("Quart"), {quartIn, quartOut, quartInOut}},
        {QStringLiteral("Quint"), {quintIn, quintOut, quintInOut}},
        {QStringLiteral("Strong"), {quintIn, quintOut, quintInOut}},
        {QStringLiteral("Sine"), {sineIn, sineOut, sineInOut}},
        {QStringLiteral("Expo"), {expoIn, expoOut, expoInOut}},
        {QStringLiteral("Circ"), {circIn, circOut, circInOut}},
        {QStringLiteral("Back"), {backIn, backOut, backInOut}},
        {QStringLiteral("Elastic"), {elasticIn, elasticOut, elasticInOut}},
        {QStringLiteral("Bounce"), {bounceIn, bounceOut, bounceInOut}},
    };
    return table;
}
} // namespace

std::optional<Fn> find(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Rejects a name without a dot, and one with nothing before it, such as ".easeIn".
    if (dot <= 0)
        return std::nullopt;
    const auto it = families().constFind(name.left(dot));
    if (it == families().constEnd())
        return std::nullopt;
    const QStringView kind = QStringView(name).mid(dot + 1);
    if (kind == QLatin1String("easeIn"))
        return it->in;
    if (kind == QLatin1String("easeOut"))
        return it->out;
    if (kind == QLatin1String("easeInOut"))
        return it->inOut;
    // Works with each known family, so "Quad.easeNone" is linear too, while an unknown family has
    // already failed above.
    if (kind == QLatin1String("easeNone"))
        return linear;
    return std::nullopt;
}

// Never fails: an unknown or malformed name gives quadOut. Use find() where the difference
// matters.
Fn byName(const QString& name)
{
    return find(name).value_or(quadOut);
}

} // namespace Easing

#pragma once

#include <QString>

#include <optional>

// Easing curves by the names the server and the views use: family + "." + kind,
// e.g. "Back.easeOut", "Linear.easeNone". Families: Linear, Quad, Cubic, Quart, Quint,
// Strong (= Quint), Sine, Expo, Circ, Back, Elastic, Bounce; kinds: easeIn, easeOut,
// easeInOut, easeNone (linear). Each maps progress 0..1 to 0..1 (Back and Elastic overshoot).
namespace Easing {

using Fn = double (*)(double);

std::optional<Fn> find(const QString& name);
// The named curve, or Quad.easeOut (the engine's default) when the name is unknown.
Fn byName(const QString& name);

double linear(double t);
double quadIn(double t);
double quadOut(double t);
double quadInOut(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);
double quartIn(double t);
double quartOut(double t);
double quartInOut(double t);
double quintIn(double t);
double quintOut(double t);
double quintInOut(double t);
double sineIn(double t);
double sineOut(double t);
double sineInOut(double t);
double expoIn(double t);
double expoOut(double t);
double expoInOut(double t);
double circIn(double t);
double circOut(double t);
double circInOut(double t);
double backIn(double t);
double backOut(double t);
double backInOut(double t);
double elasticIn(double t);
double elasticOut(double t);
double elasticInOut(double t);
double bounceIn(double t);
double bounceOut(double t);
double bounceInOut(double t);

} // namespace Easing

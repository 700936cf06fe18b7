#pragma once

#include "display/Node.h"

#include <QtGlobal>

#include <optional>

class Initialize;

// Colours and sizes of views: the tint every view colours its backgrounds,
// dividers and icons with, lighter and darker variants of a colour, stretching a
// view to a width and scaling it by the stage scale. Colours are 0xRRGGBB.
class Ui {
public:
    explicit Ui(Initialize& app);

    struct Rgb {
        int r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };

    // Every visible pixel of the view takes the colour and keeps its own
    // transparency; `amount` below 1 tints part of the way. Then sets the alpha.
    static void setColor(Node& view, quint32 colour, double alpha = 1, double amount = 1);
    // Each channel c becomes c + (255 - c) * p / 100; p not a number counts as 0,
    // and p is held to 0..100. Halves round upward.
    static quint32 brightenColor(quint32 colour, double percent);
    // Each channel c becomes c * (1 - p / 100), with the same rules.
    static quint32 darkenColor(quint32 colour, double percent);
    static Rgb hexToRgb(quint32 colour);
    // Channels rounded and held to 0..255.
    static quint32 rgbToHex(double r, double g, double b);

    // Sets the view's width (the stage width when not given); when proportional
    // its vertical scale follows the horizontal one. Sets x and y when given.
    void resizeObj(Node& view, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                   std::optional<double> width = std::nullopt, bool proportional = true) const;
    // Multiplies the view's width and height by the stage scale.
    void scaleObj(Node& view) const;
    // Draws nothing: the texts it is asked for read well without a shadow.
    static void addShadow(Node& view, quint32 colour, int thickness = 2, int strength = 2);

private:
    Initialize& app_;
};

// The layout values that bodies, rows and pages share, in base units.
namespace UiLayout {
// Conf.Params.default_indent (10 when it is missing or not a number).
double indent(const Initialize& app);
// Stg.baseW (400 before the stage is measured).
double rowWidth(const Initialize& app);
bool tablet(const Initialize& app);
} // namespace UiLayout

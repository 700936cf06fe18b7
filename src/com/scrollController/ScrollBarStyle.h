#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

// How the scroll bars look. One style is shared by the scrollers of an app, so a
// change reaches every scroller at its next redraw. Lengths: thickness and corner
// radius in content units (the bar is scaled like the content), side margin in
// container units.
struct ScrollBarStyle {
    static constexpr double DEFAULT_THICKNESS = 10;
    static constexpr double DEFAULT_CORNER_RADIUS = 10;
    static constexpr double DEFAULT_SIDE_MARGIN = 2;
    static constexpr quint32 DEFAULT_COLOR = 0x000000;
    static constexpr double DEFAULT_ALPHA = 0.5;

    double thickness = DEFAULT_THICKNESS;
    double cornerRadius = DEFAULT_CORNER_RADIUS; // width and height of the corner ellipse
    double sideMargin = DEFAULT_SIDE_MARGIN;
    quint32 color = DEFAULT_COLOR; // 0xRRGGBB
    double alpha = DEFAULT_ALPHA;  // of the fill, 0..1

    // The style from the configuration's loose values. A value that is missing or
    // unreadable keeps its default, and so does a thickness or opacity of 0 or less
    // (a bar nobody could see is a value that wasn't set); each fallback is told to
    // `debug`. Opacity above 1 counts as 1.
    static ScrollBarStyle fromConfig(const QJsonValue& thickness, const QJsonValue& cornerRadius,
                                     const QJsonValue& sideMargin, const QJsonValue& color,
                                     const QJsonValue& opacity,
                                     const std::function<void(const QString&)>& debug = {});

    bool operator==(const ScrollBarStyle&) const = default;
};

#pragma once

#include "display/TextFormat.h"
#include "views/elements/LinkElement.h"

#include <initializer_list>

// What the info and diagnostics rows (infoRow, firebaseRow) share: captions in the
// element's subtitle style and values in its primary style (element_subtitle_font_* and
// element_primary_font_*, the element's value when set, else the preset's), the
// background plate (fullColorContainer), the divider (rowDiv), the background image and
// the height hint. Each row stacks its lines from 2 indents down; the plate takes the
// height they need (H), which may be more than the element's slot.
//
// The plate's colour is the element's element_background_color with
// element_custom_color_use "1", else the preset's; it is tinted only when that rule's
// opacity (the element's, else the preset's) is set, and then at the element's own
// element_background_opacity (an empty one leaves it transparent). The divider takes
// element_ui_color under the same rule (else contents_ui_color) at 0.5, and goes only
// with element_show_divider "0".
class InfoElement : public LinkElement {
public:
    TextFormat subtitleFormat, primaryFormat;
    double padding = 0;
    double laidOutHeight = 0; // H

protected:
    InfoElement(Initialize& app, QString className) : LinkElement(app, std::move(className)) {}

    // Touch points, the two styles on the caption and value fields, the sizes, the
    // colours and the background image.
    void prepareInfo(std::initializer_list<const char*> captions, std::initializer_list<const char*> values);
    // The hint, the plate and the divider for the laid-out height H.
    void finishInfo(double H);
};

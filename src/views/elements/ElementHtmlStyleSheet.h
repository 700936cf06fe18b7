#pragma once

#include "display/StyleSheet.h"
#include "display/TextFormat.h"
#include "views/elements/ElementStyle.h"

#include <QString>

#include <functional>

// The style sheet of the element views' HTML texts, made from one group of the element's
// HTML keys (the primary group element_html_primary_font_type, _font_size, _font_leading,
// _font_spacing, _font_color and element_html_primary_text_align, or the secondary group
// element_html_secondary_...: the element's value when set, else the preset's) and three
// preset keys:
//   body      the group's colour K, face, size S, alignment, leading and letter spacing
//   h1 .. h6  the title format's face and letter spacing, the group's alignment, the colour
//             contents_html_headings_color, and S times the heading's factor (the six
//             comma-separated numbers of contents_html_headings_metric, h1 first) to the
//             nearest whole number, halves up
//   a         the element's title colour (element_title_font_color)
//   strong    the face contents_html_bold_font_type (without one: bold), the colour K, inline
//   ul        the size S, the element's primary colour (element_primary_font_color), left
// A value that can't be read leaves its property out, so the field's own format shows
// through, and says so; without S the headings scale the field's size; a heading without
// a readable factor keeps the body's size.
namespace ElementHtmlStyleSheet {

using DebugFn = std::function<void(const QString& message)>;

inline const QString PrimaryGroup = QStringLiteral("element_html_primary_");
inline const QString SecondaryGroup = QStringLiteral("element_html_secondary_");

// `title`: the element's title format; `fieldFormat`: the format of the field that shows
// the HTML (its size stands in for S); `group`: the prefix of the group's keys.
StyleSheet build(const ElementStyle& style, const TextFormat& title, const TextFormat& fieldFormat,
                 const DebugFn& debug = {}, const QString& group = PrimaryGroup);

} // namespace ElementHtmlStyleSheet

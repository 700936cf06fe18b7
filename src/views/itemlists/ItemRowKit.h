#pragma once

#include "display/Node.h"
#include "runtime/Json.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Initialize;
class ListFavoriteMark;
class TextField;

// What every row that shows one item reads and draws the same way: the news, flyer,
// store and recipe rows (ItemListRow and its subclasses, which add the styling preset,
// the tap arguments and the tap), and the favourite and notification rows. Each
// function works on the row's authored children by name and leaves out a child the
// template doesn't have.
namespace ItemRowKit {

// --- text formats
// The prefixes of the five text formats of item rows; each format is read from
// prefix + "_font_type", "_font_size", "_font_leading", "_font_spacing" and
// "_font_color" (ListStyle::format: a key missing or unreadable keeps the authored value).
inline const QString TitleFont = QStringLiteral("itemlist_items_title");
inline const QString SubtitleFont = QStringLiteral("itemlist_items_subtitle");
inline const QString PrimaryFont = QStringLiteral("itemlist_items_primary");
inline const QString SecondaryFont = QStringLiteral("itemlist_items_secondary");
inline const QString DateFont = QStringLiteral("itemlist_items_date");

// The text field `name` of `row` takes the format of `prefix` as its default and grows
// from its left edge to fit its text (downwards only when the template wraps it). The
// field, or nullptr when the template has none.
std::shared_ptr<TextField> styleText(const Node& row, const QString& name, const Record& preset, const QString& prefix);

// --- look: fill, divider, marks
// Which colour fills the row: the news and flyer rows take itemlist_items_background_color
// whenever it is set; the store, recipe, favourite and notification rows only when
// itemlist_cat_background_color is set too. Otherwise both take background_color.
enum class FillRule { ItemsColour, ItemsWithCategoryColour };
struct Look {
    std::optional<quint32> fill; // nullopt: no colour readable, the fill keeps its own
    double fillAlpha = 1;        // itemlist_items_background_opacity, else background_opacity
    std::optional<quint32> ui;   // contents_ui_color
    bool colorizeMarks = false;  // itemlist_items_colorize_icons "1"
};
Look look(const Record& preset, FillRule rule);
// fullColorContainer in the fill colour at the fill alpha, rowDiv in the UI colour at
// 0.5 and, with colorizeMarks, each of `marks` in the UI colour at 1 (full tints).
void tint(const Node& row, const Look& look, const QStringList& marks);
// The full-width parts: fullColorContainer and CTA_button W wide, rowDiv W wide at
// x = W / 2 (it is registered at its centre; its y stays the template's).
void stretch(const Node& row, double W);

// --- picture
// The item's image, or, when it has none, the preset's itemlist_default_image when
// itemlist_use_default_image is "1" ("" when neither gives a path).
QString picturePath(const Record& item, const Record& preset);
// Whether a picture of that path is shown: a path and itemlist_items_show_image "1".
bool showsPicture(const QString& path, const Record& preset);
// Loads the picture (server base URL + path) into `box` at the box's size, centred both
// ways, fading in over `fade` seconds; "proportionalOutside" covers the box and is cut to it.
void loadPicture(Initialize& app, const NodePtr& box, const QString& path,
                 const QString& scale = QStringLiteral("proportionalOutside"), double fade = 0.5);
// The mask rule: unless itemlist_items_show_image_mask is "squared", the child named
// its value + "_mask" (the templates hold rounded_mask and circle_mask) masks `box`.
// The mask, or nullptr when the picture stays unmasked (also for a value that names no child).
NodePtr maskPicture(const Node& row, const NodePtr& box, const Record& preset);

// --- marks
// The four item flags the marks stand for, each only with itemlist_items_show_icons
// "1": featured "1"; item_show_attachments "1" and a non-empty attachments list (the
// empty record of related rows is none); item_show_video "1" and a video that is not
// null (an empty text counts); item_show_gallery "1" and a non-empty gallery list.
struct Flags {
    bool featured = false, attachments = false, video = false, gallery = false;
};
Flags flags(const Record& item, const Record& preset);
// A run of marks leftwards from x: each shown one is placed and the running x moves left
// by its width (with `rightEdges` each stands with its right edge at the running x, so
// the run is flush from x; without, each stands at the running x, the plain rows' rule);
// the marks not shown are taken out. The running x after the run.
struct RunMark {
    const char* name;
    bool shows;
};
double placeRun(const Node& row, double x, std::initializer_list<RunMark> run, bool rightEdges);
// Gives the marks of `row` (favoriteMC, featuredIcon, attachmentsIcon, videoIcon,
// galleryIcon) their icon-pack names ("itemlist_icon_" + kind) and the preset's icons_folder.
void nameMarks(const Node& row, const Record& preset);
// The favourite mark in state 2 when ("item", id) is among the favourites, else 1;
// whether it is.
bool markFavourite(Initialize& app, ListFavoriteMark* mark, const QString& id);

// The names of the five marks, favoriteMC first.
const QStringList& markNames();

} // namespace ItemRowKit

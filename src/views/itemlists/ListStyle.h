#pragma once

#include "display/Node.h"
#include "display/TextFormat.h"
#include "runtime/Json.h"
#include "views/items/ItemPart.h"

#include <QJsonValue>
#include <QString>

#include <optional>

class Initialize;
class TextField;

// What the list views (item rows, the category header, sub-category rows) read the
// same way: text formats from five preset keys, colours with their fallback key,
// counters, the layout unit and width, background pictures and icon folders.
// A list view that lays itself out once, when it is first shown (rows, headers).
class ListRowView : public Node {
public:
    bool laidOut() const { return laidOut_; }

protected:
    void onFirstShown() override;
    virtual void layout() = 0;

private:
    bool laidOut_ = false;
};

namespace ListStyle {

// The indent unit p, the row width W, phone or tablet: the app's layout values, as
// item pages read them.
using ItemLayout::indent;
using ItemLayout::rowWidth;
using ItemLayout::tablet;

// A text format from `prefix` + "_font_type", "_size", "_leading", "_spacing" and
// "_color"; a key that is missing or unreadable keeps the authored value. Font faces
// outside the seven embedded ones fall back in the text layer.
TextFormat format(const Record& preset, const QString& prefix, TextFormat authored);

// The colour of `key`, or of `fallbackKey` when `key` is "" or absent; nullopt when
// neither reads as a colour.
std::optional<quint32> colour(const Record& preset, const QString& key, const QString& fallbackKey = {});
// An opacity: `key` unless it is "", else `fallbackKey`; held to 0..1; `otherwise`
// when neither reads as a number.
double alpha(const Record& preset, const QString& key, const QString& fallbackKey, double otherwise = 1);
double alpha(const QJsonValue& value, double otherwise = 1);

// The greater of the record's childrencount and itemcount as the server sent it (a
// count sent as text stays text: the counter tells "0" from 0).
QJsonValue greaterCount(const Record& category);
// The counter's text: the count, a blank and the word of `suffixes` ("singular,plural";
// the plural when the count is 0 or above 1; a setting without a comma gives its one
// word for both). A count below 0 or that is no number reads as 0. nullopt when there
// is nothing to count: no count, "" or the number 0.
std::optional<QString> counterText(const QJsonValue& count, const QString& suffixes);

// Where a block of text lines `blockH` high starts in a row slot `H` high: centred
// when it fits, else p / 2 from the top, the rest cut off by the slot.
double blockTop(double H, double blockH, double p);
// A row draws inside its slot (W x H) only: long texts and pictures never run over
// the rows around it, and the row's height stays its slot.
void clipToSlot(Node& row, double W, double H);

// The server base URL + a path.
QString serverUrl(const Initialize& app, const QString& path);

// A background picture: a transparent box of w x h at (0, 0) in `holder`, the picture
// `prefix` + "_image" loaded into it with the scale mode `prefix` + "_scale" and the
// alignments `prefix` + `alignJoin` + "vAlign" and "hAlign" as the preset gives them,
// cropped, faded in over a second. Nothing when the image key is "".
void loadBackground(Initialize& app, const NodePtr& holder, double w, double h, const Record& preset,
                    const QString& prefix, const QString& alignJoin, const QString& loaderName);
// Tints a background with the colour at the alpha (without a colour: the alpha alone).
void tintBackground(Node& background, const std::optional<quint32>& colour, double alpha);
// The same with the colour `prefix` + "_color" (else background_color) at the alpha
// `prefix` + "_opacity" (else background_opacity).
void tintBackground(Node& background, const Record& preset, const QString& prefix);

// Hands the preset's icon folder to the icon clips among `names` (children of `view`).
void setIconsFolder(const Node& view, const QStringList& names, const QString& folder);

// A text field child of `view` by name (nullptr when missing or not a text field).
inline std::shared_ptr<TextField> text(const Node& view, const QString& name) { return ItemLayout::field(view, name); }

// The picture of a record: its image_override when `useOverride` and the override is
// not empty, else its image.
QString pictureOf(const Record& record, bool useOverride);

} // namespace ListStyle

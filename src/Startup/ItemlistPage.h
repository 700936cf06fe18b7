#pragma once

#include "runtime/Json.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of an item-list page that need no screen: the category header's record and
// the list's total, and which in-row ads a category shows. Contents::renderItemlistPage
// applies them; they stand apart so each can be checked on its own.
namespace ItemlistPage {

// Raised on the content area by the category header once it has laid itself out and
// set the area's nextY to its height: the rest of the first page follows it.
inline const QString CategoryLoaded = QStringLiteral("categoryLoaded");

// A count from the server as a whole number, never below 0 ("5" -> 5, -2 -> 0, "x" -> 0).
int wholeCount(const QJsonValue& count);
// What a category counts for the list: the larger of its itemcount and childrencount.
int categoryCount(const Record& category);

struct Header {
    Record record; // id, name, image, description, itemcount, childrencount
    int total = 0; // the list's total, which paging runs to
};
// The header record from the answer's categories (at least one): the first category's
// id; its name, or all names joined by ", "; its picture (image_override when the
// preset's itemlist_use_override is "1" and the override is set); its description
// without line breaks; its two counts, or with several categories the sum of each
// one's larger count in both. A non-empty target_cat_title_override,
// target_cat_image_override or target_cat_description_override of the screen's
// record replaces the name, picture or description.
Header header(const QJsonArray& categories, const Record& preset, const Record& screenDatas);

// Whether the preset asks for the header on the first page of this answer.
bool showsHeader(const Record& preset, const QJsonArray& categories);

// The category ids an ad names in k2categoriesId: a list, or a text of ids separated by
// commas; each id as text.
QStringList adCategoryIds(const QJsonValue& k2categoriesId);
// Whether an ad (an InrowAd record) is shown in a list of this category: show_in "all";
// "only" when its ids hold the category's; "but" when they don't. Ids compare as texts.
// Without a category only "all" and "but" ads show.
bool adShown(const Record& ad, const std::optional<QString>& categoryId);
// The place an ad takes: element_height, or element_height_t on tablets, as a number
// (an empty or unreadable height takes none).
double adHeight(const Record& ad, bool tablet);

} // namespace ItemlistPage

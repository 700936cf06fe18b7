#pragma once

#include "runtime/Json.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The answers the system screens read (favourites check, notifications, tutorial).
// Each reader keeps what it can use and says, in `problems`, what it left out; a part
// that is missing counts as empty.

// The favourites check: the ids of the categories (item lists) and the items whose
// favourites are no longer valid, as the server sent them (texts or numbers).
struct FavoritesCheckResponse {
    QJsonArray outdatedCategories; // categories.outdated
    QJsonArray outdatedItems;      // items.outdated
    QStringList problems;

    bool anyOutdated() const { return !outdatedCategories.isEmpty() || !outdatedItems.isEmpty(); }
    static FavoritesCheckResponse from(const Record& answer);
};

// One notification of the notifications answer: id, scheduled_date and content_params
// (title, subtitle, content_image).
namespace NotificationEntry {
// The id as the key of its read state and the target of its screen: 12 and "12" are
// one id. "" when the entry has none a text can stand for.
QString id(const Record& entry);
} // namespace NotificationEntry

// The notifications answer: its entries (records only), and the item-list parts it may
// carry beside them, which no row reads.
struct NotificationListResponse {
    QJsonArray contents;
    QJsonArray categories, children, inrowads;
    QStringList problems;

    static NotificationListResponse from(const Record& answer);
};

// The tutorial answer: its pages (TutorialPageRecord: id, aspect_params,
// navigation_params), records only, in the order shown.
struct TutorialResponse {
    QJsonArray elements;
    QStringList problems;

    static TutorialResponse from(const Record& answer);
};

/*
 * Reads server answers into typed responses, tolerating malformed parts instead of failing. Each
 * from() pulls its lists through listOf, then recordsOf or idsOf drops entries of the wrong kind.
 * All helpers append to the response's one problems list, so a caller sees whatever was left out
 * together with the usable data.
 */
#include "Startup/SystemResponses.h"

#include <QJsonObject>

namespace {

// A list under `key` of `record`; absent or null is empty, anything else that is no
// list is empty too and said.
QJsonArray listOf(const QJsonObject& record, const QString& key, const QString& where, QStringList& problems)
{
    const QJsonValue v = record.value(key);
    if (v.isArray())
        return v.toArray();
    if (!v.isUndefined() && !v.isNull())
        problems << QStringLiteral("%1 is not a list").arg(where);
    return {};
}

// The records of a list; other entries are left out and said.
QJsonArray recordsOf(const QJsonArray& list, const QString& what, QStringList& problems)
{
    QJsonArray out;
    // The number in the message is the zero-based position in the received list, not in the
    // filtered one.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).isObject())
            out.append(list.at(i));
        else
            problems << QStringLiteral("%1 %2 is not a record and is left out").arg(what).arg(i);
    }
    return out;
}

// Ids: texts and numbers; a record, a list or null names nothing.
QJsonArray idsOf(const QJsonArray& list, const QString& what, QStringList& problems)
{
    QJsonArray out;
    for (const QJsonValue& v : list) {
        // Trimming serves only the blank test; the id is kept as sent, with its type and any outer
        // spaces.
        if ((v.isString() && !v.toString().trimmed().isEmpty()) || v.isDouble())
            out.append(v);
        else
            problems << QStringLiteral("an outdated %1 id that is no text or number is left out").arg(what);
    }
    return out;
}

// For example, {"items": {"outdated": [5, "", null, "a7"]}} read with part "items" gives [5, "a7"]
// and two problems. A missing or null part gives an empty list and no problem.
QJsonArray outdated(const Record& answer, const QString& part, const QString& what, QStringList& problems)
{
    const QJsonValue v = answer.value(part);
    if (!v.isObject()) {
        if (!v.isUndefined() && !v.isNull())
            problems << QStringLiteral("\"%1\" is not a record").arg(part);
        return {};
    }
    return idsOf(listOf(v.toObject(), QStringLiteral("outdated"), part + QStringLiteral(".outdated"), problems), what,
                 problems);
}

} // namespace

FavoritesCheckResponse FavoritesCheckResponse::from(const Record& answer)
{
    FavoritesCheckResponse r;
    r.outdatedCategories = outdated(answer, QStringLiteral("categories"), QStringLiteral("category"), r.problems);
    r.outdatedItems = outdated(answer, QStringLiteral("items"), QStringLiteral("item"), r.problems);
    return r;
}

QString NotificationEntry::id(const Record& entry)
{
    // Booleans, null, lists and records give "". Trimming makes " 12 " the same key as "12".
    const QJsonValue v = entry.value(QStringLiteral("id"));
    if (!v.isString() && !v.isDouble())
        return {};
    return Loose::text(v).trimmed();
}

NotificationListResponse NotificationListResponse::from(const Record& answer)
{
    NotificationListResponse r;
    const QJsonObject& o = answer.json();
    // Only contents is filtered entry by entry; the three lists below keep their entries whatever
    // their type.
    r.contents = recordsOf(listOf(o, QStringLiteral("contents"), QStringLiteral("\"contents\""), r.problems),
                           QStringLiteral("notification"), r.problems);
    r.categories = listOf(o, QStringLiteral("categories"), QStringLiteral("\"categories\""), r.problems);
    r.children = listOf(o, QStringLiteral("children"), QStringLiteral("\"children\""), r.problems);
    r.inrowads = listOf(o, QStringLiteral("inrowads"), QStringLiteral("\"inrowads\""), r.problems);
    return r;
}

TutorialResponse TutorialResponse::from(const Record& answer)
{
    TutorialResponse r;
    // Filtering keeps the order, but a dropped page moves the later ones up: with a bad entry at
    // 1, the page at 2 ends up at 1.
    r.elements = recordsOf(listOf(answer.json(), QStringLiteral("elements"), QStringLiteral("\"elements\""), r.problems),
                           QStringLiteral("tutorial page"), r.problems);
    return r;
}

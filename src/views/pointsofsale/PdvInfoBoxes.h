#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

class Initialize;

// The facts of a store as its page shows them, one fixed-height info box each, in this
// order: address (always), distance with the directions link, surface, telephone and
// fax, website, e-mail, opening times with the continuous-hours and Sunday lines. The
// values are the store's extra fields the configuration's pos_*_ef ids name; the texts
// before and after them are the app's STORES_* texts, joined without a separator.
//
// Addresses a box opens are built safe: the directions link's location and place id
// are encoded as query values, an e-mail opens only when it is one plain address, and
// a website only with http or https. A value that can't be opened leaves its box
// without a tap.
struct PdvInfoBox {
    QString name; // address, distance, surface, numbers, website, email, open_time
    QString icon, introtext, detailsText, icon2, introtext2, externalUrl;
};

namespace PdvInfoBoxes {

// The boxes of a store with these extra fields and this distance ("" for none).
// `leftOut` gets a note for each box not made and each address not opened (no values
// of the store in it).
std::vector<PdvInfoBox> make(const Initialize& app, const QJsonValue& extraFields, const QString& distance,
                             QStringList* leftOut = nullptr);

// The map template with every "[[[arg1]]]" the location and every "[[[arg2]]]" the
// place id, each percent-encoded as a query value.
QString directionsUrl(const QString& mapTemplate, const QString& location, const QString& placeId);
// "mailto:" + the address when it is one plain address, else "".
QString mailUrl(const QString& address);

} // namespace PdvInfoBoxes

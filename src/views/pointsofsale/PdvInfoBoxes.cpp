/*
 * Turns a store's extra fields into the list of info boxes its page shows. The builder finds each
 * field through the configuration, joins its value to the app's texts and appends the boxes in
 * display order. Links to maps and mail go through two small helpers, whose empty result means
 * there is nothing to open. Nothing is kept between calls, and a fact that is missing or can't be
 * opened is reported through the optional list of notes.
 */
#include "views/pointsofsale/PdvInfoBoxes.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"

#include <QRegularExpression>
#include <QUrl>

namespace PdvInfoBoxes {

// The second replacement also scans what the first one put in. Encoding turns brackets into %5B
// and %5D, so a location that happens to contain a marker is not replaced again. A location "Via
// Roma 1" goes in as "Via%20Roma%201".
QString directionsUrl(const QString& mapTemplate, const QString& location, const QString& placeId)
{
    QString url = mapTemplate;
    url.replace(QLatin1String("[[[arg1]]]"), QString::fromLatin1(QUrl::toPercentEncoding(location)));
    url.replace(QLatin1String("[[[arg2]]]"), QString::fromLatin1(QUrl::toPercentEncoding(placeId)));
    return url;
}

QString mailUrl(const QString& address)
{
    // One mailbox, nothing the mail client would read as more recipients, fields or
    // an attachment ("a@b?bcc=c@d", "a@b,c@d", "a@b&attach=...").
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9._+\-']+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)"));
    return plain.match(address).hasMatch() ? QStringLiteral("mailto:") + address : QString();
}

std::vector<PdvInfoBox> make(const Initialize& app, const QJsonValue& extraFields, const QString& distance,
                             QStringList* leftOut)
{
    const Conf* conf = app.get<Conf>();
    const Record params = conf ? conf->Params : Record();
    // A lookup in two steps: the key names a configuration parameter, and that parameter's value
    // names the extra field to read.
    const auto value = [&](const char* key) { return Helper::pickExtraField(extraFields, params.str(QLatin1String(key))); };
    const auto text = [&app](const char* key) { return Conf::userText(app, QLatin1String(key)); };
    const auto note = [leftOut](const QString& what) {
        if (leftOut)
            *leftOut << what;
    };
    // A field equal to its "yes" value; a configuration without that value makes
    // every store without the field (both empty) count as yes otherwise.
    const auto isYes = [&](const char* field, const char* yesKey) {
        const QString yes = params.str(QLatin1String(yesKey));
        return !yes.isEmpty() && value(field) == yes;
    };
    std::vector<PdvInfoBox> boxes;

    PdvInfoBox address{QStringLiteral("address"), QStringLiteral("pdv_item_icon_address")};
    // The separators are fixed, whatever the fields hold, as in "Via Roma 1 - 20121 Milano (MI)".
    address.introtext = value("pos_address_ef") + QStringLiteral(" - ") + value("pos_postal_code_ef") + QLatin1Char(' ') +
                        value("pos_city_ef") + QStringLiteral(" (") + value("pos_province_ef") + QLatin1Char(')');
    boxes.push_back(address);

    if (!distance.isEmpty()) {
        PdvInfoBox box{QStringLiteral("distance"), QStringLiteral("pdv_item_icon_distance")};
        box.introtext = distance + text("STORES_DISTANCE_STRING_POST");
        const QString mapTemplate = params.str(QStringLiteral("pos_map_url"));
        const QString location = value("pos_location_ef");
        // The place id is not required here: when it is empty, its marker in the template is
        // simply replaced by nothing.
        if (!mapTemplate.isEmpty() && !location.isEmpty()) {
            box.detailsText = text("STORES_ADDRESS_GET_DIRECTIONS");
            box.externalUrl = directionsUrl(mapTemplate, location, value("pos_place_id_ef"));
        } else {
            note(QStringLiteral("directions (no map address or location)"));
        }
        boxes.push_back(box);
    } else {
        note(QStringLiteral("distance"));
    }

    if (const QString surface = value("pos_surface_ef"); !surface.isEmpty())
        boxes.push_back({QStringLiteral("surface"), QStringLiteral("pdv_item_icon_surface"),
                         text("STORES_SURFACE_STRING_PRE") + surface});
    else
        note(QStringLiteral("surface"));

    const QString phone = value("pos_telephone_ef");
    const QString fax = value("pos_fax_ef");
    // One box serves both numbers, each with its own icon and text slot. A store with only a fax
    // keeps the first slot empty and still uses the second.
    if (!phone.isEmpty() || !fax.isEmpty()) {
        PdvInfoBox box{QStringLiteral("numbers")};
        if (!phone.isEmpty()) {
            box.icon = QStringLiteral("pdv_item_icon_phone");
            box.introtext = text("STORES_TELEPHONE_STRING_PRE") + phone;
        }
        if (!fax.isEmpty()) {
            box.icon2 = QStringLiteral("pdv_item_icon_fax");
            box.introtext2 = text("STORES_FAX_STRING_PRE") + fax;
        }
        boxes.push_back(box);
    } else {
        note(QStringLiteral("telephone and fax"));
    }

    // The field holds "text,address". Without a comma the whole value is the text and the address
    // comes out empty, which gives a box that can't be tapped.
    const QStringList site = value("pos_website_ef").split(QLatin1Char(','));
    const QString siteUrl = site.value(1);
    // With no text before the comma the address itself is what the visitor reads.
    const QString siteText = site.value(0).isEmpty() ? siteUrl : site.value(0);
    if (!siteText.isEmpty()) {
        PdvInfoBox box{QStringLiteral("website"), QStringLiteral("pdv_item_icon_website"),
                       text("STORES_WEBSITE_STRING_PRE") + siteText};
        // A bare host name has no scheme, so it is noted instead of opened. Lower case makes
        // "HTTP" count as "http".
        const QString scheme = QUrl(siteUrl.trimmed()).scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            box.externalUrl = siteUrl;
        else if (!siteUrl.isEmpty())
            note(QStringLiteral("website address (scheme \"%1\")").arg(scheme));
        boxes.push_back(box);
    } else {
        note(QStringLiteral("website"));
    }

    if (const QString mail = value("pos_email_ef"); !mail.isEmpty()) {
        PdvInfoBox box{QStringLiteral("email"), QStringLiteral("pdv_item_icon_email"),
                       text("STORES_EMAIL_STRING_PRE") + mail};
        // The empty result serves as the check: the box still shows the address as text, but has
        // nothing to open.
        box.externalUrl = mailUrl(mail);
        if (box.externalUrl.isEmpty())
            note(QStringLiteral("e-mail address (not one plain address)"));
        boxes.push_back(box);
    } else {
        note(QStringLiteral("e-mail"));
    }

    // The Sunday and continuous-hours lines belong to this box, so a store without opening times
    // shows neither, whatever its other fields say.
    if (const QString times = value("pos_open_time_ef"); !times.isEmpty()) {
        PdvInfoBox box{QStringLiteral("open_time"), QStringLiteral("pdv_item_icon_opentime"),
                       text("STORES_OPEN_TIME_STRING_PRE") + times};
        if (isYes("pos_continous_time_ef", "pos_continous_time_ef_yes"))
            box.introtext += text("STORES_OPEN_TIME_CONTINOUS_STRING");
        if (isYes("pos_open_sunday_ef", "pos_open_sunday_ef_yes")) {
            box.detailsText = text("STORES_SUNDAY_OPEN_STRING");
            // The note is read only for a store open on Sunday and follows that text in brackets.
            if (const QString sundayNote = value("pos_open_sunday_note_ef"); !sundayNote.isEmpty())
                box.detailsText += QStringLiteral(" (") + sundayNote + QLatin1Char(')');
        } else {
            // Closed is the fallback: it also covers a store without the Sunday field and a
            // configuration without the "yes" value.
            box.detailsText = text("STORES_SUNDAY_CLOSE_STRING");
        }
        boxes.push_back(box);
    } else {
        note(QStringLiteral("opening times"));
    }
    return boxes;
}

} // namespace PdvInfoBoxes

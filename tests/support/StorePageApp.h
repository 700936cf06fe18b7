/*
 * Sets up an app in which a store page can be opened against a canned server answer. The
 * constructor registers the views and fills in parameters and texts; the static builders then make
 * the answer, from the field array up to the whole item, and openStore merges preset keys and
 * opens the page. The parameter ids and the positions in the field array form one numbering, so a
 * change to either has to be made in both.
 */
#pragma once

#include "support/ItemApp.h"

#include "views/pointsofsale/PointsOfSaleViews.h"
#include "views/pointsofsale/pdv_item.h"

#include <vector>

// The item app with the store views registered, the configuration's store parameters
// and texts (the demo's ids), and a store with every value:
//
//   StorePageApp t;
//   t.answerItem("8001", StorePageApp::store());
//   auto page = t.openStore("8001");
//
// Extra fields sit at the index of their id, so that the lookups by id, by key and by
// position agree.
struct StorePageApp : ItemApp {
    // Each "_ef" number is an index into allFields(): "pos_city_ef" 8 leads to "Bologna". The pair
    // names are deliberately uneven against those fields: "01" is named twice, departments 03 to
    // 05 and service S2 have no name, which gives tests duplicate and unnamed entries.
    static constexpr const char* kParams = R"({
        "pos_open_ef": "1", "pos_main_logo_ef": "2", "pos_announce_ef": "3", "pos_sub_logo_ef": "4",
        "pos_sub_logo_note_ef": "5", "pos_address_ef": "6", "pos_postal_code_ef": "7", "pos_city_ef": "8",
        "pos_province_ef": "9", "pos_location_ef": "10", "pos_place_id_ef": "11", "pos_surface_ef": "12",
        "pos_telephone_ef": "13", "pos_fax_ef": "14", "pos_website_ef": "15", "pos_email_ef": "16",
        "pos_open_time_ef": "17", "pos_continous_time_ef": "18", "pos_continous_time_ef_yes": "1",
        "pos_open_sunday_ef": "19", "pos_open_sunday_ef_yes": "1", "pos_open_sunday_note_ef": "20",
        "pos_departments_ef": "21", "pos_services_ef": "22",
        "pos_map_url": "https://maps.example.com/?daddr=[[[arg1]]]&place=[[[arg2]]]",
        "pos_grid_col_p": "3", "pos_grid_col_t": "5",
        "pos_dep_title": "Reparti", "pos_dep_title_icon": "images/departments/default.png", "pos_dep_icon_placement": "",
        "pos_dep_introtext": "", "pos_dep_pair_names": "01|Macelleria,02|Pescheria,01|Carni",
        "pos_dep_img_folder": "departments",
        "pos_serv_title": "", "pos_serv_title_icon": "images/services/default.png", "pos_serv_icon_placement": "left",
        "pos_serv_introtext": "", "pos_serv_pair_names": "S1|Parcheggio", "pos_serv_img_folder": "services",
        "gallery_grid_col_p": "3", "gallery_grid_col_t": "5"})";

    // The store page's keys over the item preset.
    static constexpr const char* kStoreKeys = R"({"item_view": "pdv", "item_show_extra_fields": "1",
        "item_show_extra_fields_title": "", "item_show_related_view": "news"})";

    explicit StorePageApp(const FakePlatformOptions& options = {}) : ItemApp(options)
    {
        // The base constructor has already run, so factory, app and conf can be used here; the
        // views must be registered before openStore asks for a page of type pdv_item.
        registerPointsOfSaleViews(*factory, *app);
        // Inside this struct the name means its own kParams, which hides any constant of that name
        // in a base.
        params(kParams);
        // Leading and trailing spaces, as in " da te" or "Tel. ", are part of the stored texts.
        for (const auto& [key, text] : {std::pair{"STORES_DISTANCE_STRING_POST", " da te"},
                                        std::pair{"STORES_ADDRESS_GET_DIRECTIONS", "Indicazioni"},
                                        std::pair{"STORES_SURFACE_STRING_PRE", "Superficie: "},
                                        std::pair{"STORES_TELEPHONE_STRING_PRE", "Tel. "},
                                        std::pair{"STORES_FAX_STRING_PRE", "Fax: "},
                                        std::pair{"STORES_WEBSITE_STRING_PRE", "Sito: "},
                                        std::pair{"STORES_EMAIL_STRING_PRE", "E-mail: "},
                                        std::pair{"STORES_OPEN_TIME_STRING_PRE", "Orari: "},
                                        std::pair{"STORES_OPEN_TIME_CONTINOUS_STRING", " continuato"},
                                        std::pair{"STORES_SUNDAY_OPEN_STRING", "Aperto la domenica"},
                                        std::pair{"STORES_SUNDAY_CLOSE_STRING", "Chiuso la domenica"}})
            conf->Language.set(QLatin1String(key), QString::fromUtf8(text));
    }

    // Every store value, at the index of its id (0 is unused).
    static QJsonArray allFields()
    {
        // Order matters: inserting a value in the middle shifts every later one away from its id
        // in kParams. New values go at the end, with a matching parameter.
        const char* values[] = {"",
                                "1",
                                "images/logo/main.png",
                                "<p>Nuovo banco</p>",
                                "images/logo/sub.png",
                                "Parcheggio gratuito",
                                "Via Rizzoli 9",
                                "40125",
                                "Bologna",
                                "BO",
                                "44.49,11.34",
                                "ChIJ123",
                                "450 mq",
                                "051 123456",
                                "051 654321",
                                "Il sito,https://example.com/store",
                                "store@example.com",
                                "Lun-Sab 8:30-20:00",
                                "1",
                                "1",
                                "9:00-13:00",
                                "01,02,03,04,05",
                                "S1,S2"};
        QJsonArray out;
        // The id is the loop index written as a string, so the 23 values get ids "0" to "22".
        for (int i = 0; i < int(std::size(values)); ++i)
            out.append(QJsonObject{{"id", QString::number(i)}, {"value", QString::fromUtf8(values[i])}});
        return out;
    }
    // The fields with some values changed ("" empties one).
    static QJsonArray fieldsWith(const std::vector<std::pair<int, const char*>>& changes, QJsonArray fields = allFields())
    {
        // The id serves directly as array index, so it must lie within `fields`. For example {6,
        // ""} empties the address and keeps its entry in place; if an id is listed twice, the last
        // value wins.
        for (const auto& [id, value] : changes) {
            QJsonObject f = fields.at(id).toObject();
            f.insert("value", QString::fromUtf8(value));
            // at() hands out a copy, so the changed object has to be put back; `fields` is itself
            // a by-value parameter, which leaves the caller's array untouched.
            fields.replace(id, f);
        }
        return fields;
    }
    // The full item of ItemApp as a store: its fields, a distance.
    static QJsonObject store(const QString& id = QStringLiteral("8001"), const QJsonArray& fields = allFields())
    {
        QJsonObject answer = fullItem(id);
        // The nested object is a copy too: the edits below reach the answer only through the
        // assignment back to "content_params".
        QJsonObject c = answer["content_params"].toObject();
        c["extra_fields"] = fields;
        c["distance"] = "1,2 km";
        // json() returns an object, so the array is wrapped under the throwaway key "l" and taken
        // out again.
        c["related"] = json(R"({"l": [{"id": "8002", "title": "Vicino"}]})")["l"];
        answer["content_params"] = c;
        return answer;
    }

    std::shared_ptr<pdv_item> openStore(const QString& id, const char* keys = "{}", const NodePtr& caller = {})
    {
        QJsonObject o = json(kStoreKeys);
        const QJsonObject more = json(keys);
        // Keys given by the test are inserted last and so replace those of kStoreKeys, such as
        // "item_view".
        for (auto it = more.begin(); it != more.end(); ++it)
            o.insert(it.key(), it.value());
        // Held in a named variable because openItem receives a bare pointer into these bytes,
        // which must stay alive during the call.
        const QByteArray k = QJsonDocument(o).toJson(QJsonDocument::Compact);
        // Gives null when the opened page is not a pdv_item, so a test should check the result
        // before using it.
        return std::dynamic_pointer_cast<pdv_item>(openItem(id, caller, k.constData()));
    }
};

#pragma once

#include "support/ListApp.h"

#include "views/pointsofsale/PdvRows.h"
#include "views/pointsofsale/PointsOfSaleViews.h"

// A ListApp with the store rows registered, the configuration's store fields (the
// pos_*_ef ids) and a store list preset "70" (every flag the rows read on), and
// stores made to measure:
//
//   StoreApp t;
//   t.serveStores({StoreApp::store(0)});           // list "700"
//   auto row = t.openStores("pdv3");               // laid out, the first row
//   row->child("TitleTF");
//
// The location is off until allowLocation() (the permission granted, the user's
// switch on, a position known).
struct StoreApp : ListApp {
    static constexpr const char* kStoreParams = R"({
        "pos_open_ef": "31", "pos_announce_ef": "36", "pos_main_logo_ef": "37", "pos_sub_logo_ef": "38",
        "pos_address_ef": "12", "pos_postal_code_ef": "25", "pos_city_ef": "23", "pos_province_ef": "24",
        "default_icons_folder": "icons", "pdv_open_state_one_icon": ""})";

    explicit StoreApp(const FakePlatformOptions& options = {}) : ListApp(options)
    {
        registerPointsOfSaleViews(*factory, *app);
        params(kStoreParams);
        listPreset(QStringLiteral("70"), json(R"({"name": "stores", "itemlist_view": "pdv",
            "itemlist_items_colorize_icons": "1", "itemlist_items_show_image_mask": "rounded",
            "recreate_screen": "1"})")); // recreate: each open lays the list out anew
        conf->Language.set(QStringLiteral("FROM_YOUR_POSITION"), QStringLiteral(" dalla tua posizione"));
        fakes.locationAuthorisation->change(LocationAuthorisation::Status::Denied);
        app->need<Permissions>().GeolocationAuthorized = false;
    }

    // A store: picture, both logos, open, an announcement, a distance, every flag.
    static QJsonObject store(int n, const QJsonObject& changes = {})
    {
        QJsonObject s = item(n);
        s.insert("title", QStringLiteral("Selvor %1").arg(n));
        s.insert("category_name", "Negozi");
        s.insert("distance", "1.2 km");
        s.insert("extra_fields", fields({{"31", "1"}, {"36", "1"}, {"37", "images/logo/main.png"},
                                         {"38", "images/logo/sub.png"}, {"12", "Via Rizzoli 12"}, {"25", "40125"},
                                         {"23", "Bologna"}, {"24", "BO"}}));
        for (auto it = changes.begin(); it != changes.end(); ++it)
            s.insert(it.key(), it.value());
        return s;
    }
    // Extra fields from (id, value) pairs, in that order.
    static QJsonArray fields(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        QJsonArray out;
        for (const auto& [id, value] : pairs)
            out.append(QJsonObject{{"id", id}, {"value", value}});
        return out;
    }
    // The store with one extra field changed ("" empties it).
    static QJsonObject storeWith(int n, const char* id, const char* value, const QJsonObject& changes = {})
    {
        return withField(store(n, changes), id, value);
    }
    static QJsonObject withField(QJsonObject s, const char* id, const char* value)
    {
        QJsonArray out;
        for (const QJsonValue& v : s.value("extra_fields").toArray()) {
            QJsonObject f = v.toObject();
            if (f.value("id").toString() == QLatin1String(id))
                f.insert("value", value);
            out.append(f);
        }
        s.insert("extra_fields", out);
        return s;
    }

    void serveStores(const QJsonArray& stores, const QString& id = QStringLiteral("700"))
    {
        serveList(id, answer(category(id, "Negozi", int(stores.size())), stores));
    }
    // The list "700" with the preset "70" showing `layout` rows (and `keys` besides);
    // the first row.
    std::shared_ptr<PdvRow> openStores(const char* layout, const char* keys = "{}")
    {
        return openRows<PdvRow>(QStringLiteral("700"), QStringLiteral("70"), layout, keys);
    }

    // Location on: permission granted, the user's switch on, a position known.
    void allowLocation(bool positionKnown = true)
    {
        fakes.locationAuthorisation->change(LocationAuthorisation::Status::Granted);
        app->need<Permissions>().GeolocationAuthorized = true;
        defaults->geoEnabled = true;
        Geo& geo = app->need<Geo>();
        geo.currentLat = 44.4941;
        geo.currentLon = 11.3463;
        geo.positionKnown = positionKnown;
    }
};

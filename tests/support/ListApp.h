#pragma once

#include "support/ScreenApp.h"

#include "Startup/Contents.h"
#include "com/scrollController/ScrollController.h"
#include "Startup/Effects.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/headerbars/HeaderBarViews.h"
#include "views/itemlists/CategoryRow.h"
#include "views/itemlists/ChildRow.h"
#include "views/itemlists/ItemListRow.h"
#include "views/itemlists/ItemlistViews.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <functional>

// A ScreenApp with the header bars and the item-list views registered, a list preset ("41": the news list
// with header, sub-categories, item rows and every flag the rows read) and list answers
// made to measure:
//
//   ListApp t;
//   t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 25), ListApp::items(25)));
//   t.openList("12");                 // entered, first page answered and laid out
//   t.rows();                         // "cat-12", "item-0", ... in the content area
//   t.tap(t.loadMore());              // the next page
//
// The server side pages like the real one: serveList answers start/limit slices (and
// the categories, children and ads on the first page only), or the whole list for a
// geoOn request.
struct ListApp : ScreenApp {
    static constexpr const char* kListPreset = R"({
        "id": "41", "name": "news", "headerbar_type": "default", "transition_in": "rl", "transition_out": "lr",
        "transition_time_in": "0.2", "transition_time_out": "0.2", "recreate_screen": "0",
        "background_color": "#F4F5F7", "background_opacity": "1", "page_scroller": "vertical",
        "icons_folder": "icons", "contents_ui_color": "#6E7F99", "item_view": "news",
        "itemlist_fetch_items": "1", "itemlist_fetch_children_items": "0", "itemlist_items_order": "date",
        "itemlist_items_filter": "f1", "itemlist_items_image_quality": "M", "splitTitle": "0",
        "itemlist_show_cat_mainblock": "1", "itemlist_show_cat_title": "1", "itemlist_show_cat_description": "1",
        "itemlist_show_cat_image": "1", "itemlist_show_cat_counter": "1", "itemlist_cat_layout": "",
        "itemlist_cat_counter_suffix": "articolo,articoli", "itemlist_cat_background_color": "#FFFFFF",
        "itemlist_cat_background_opacity": "1", "itemlist_view": "news", "itemlist_items_use_animation": "0",
        "itemlist_items_background_color": "#FFFFFF", "itemlist_items_background_opacity": "1",
        "itemlist_items_show_image": "1", "itemlist_items_show_image_mask": "rounded",
        "itemlist_items_show_icons": "1", "item_show_attachments": "1", "item_show_video": "1",
        "item_show_gallery": "1", "itemlist_items_show_date": "1", "itemlist_call_webview": "0",
        "itemlist_show_cat_children": "1", "itemlist_children_use_animation": "0",
        "itemlist_children_background_opacity": "1", "itemlist_children_show_cat_counter": "1",
        "load_adv": "0", "geoOrderOn": "", "can_be_favorite": "1"})";

    explicit ListApp(const FakePlatformOptions& options = {}) : ScreenApp(options)
    {
        HeaderBars::registerViews(*factory, *app);
        registerItemlistViews(*factory, *app);
        if (!app->get<Effects>())
            app->create<Effects>();
        conf->Presets.set(QStringLiteral("41"), json(kListPreset));
        params(R"({"itemlist_limit": "10", "default_indent": "10", "tap_time": "300", "readmore_text": "Carica altri",
                   "inrow_first_row": "3", "inrow_ads_rithm": "5", "content_animation_time": "0.3"})");
    }

    // The platform of a device profile ("android-phone", "ios-tablet", ...).
    static FakePlatformOptions on(const char* profile)
    {
        FakePlatformOptions o;
        o.profile = *DeviceProfiles::byName(QString::fromLatin1(profile));
        return o;
    }

    // A list preset under `id`: the news list's with `keys` over it.
    void listPreset(const QString& id, const QJsonObject& keys)
    {
        QJsonObject p = json(kListPreset);
        p.insert("id", id);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            p.insert(it.key(), it.value());
        conf->Presets.set(id, p);
    }

    // --- answers
    static QJsonObject category(const QString& id, const QString& name, const QJsonValue& itemcount,
                                const QJsonValue& childrencount = 0)
    {
        return QJsonObject{{"id", id}, {"name", name}, {"image", "images/cat/" + id + ".png"}, {"image_override", ""},
                           {"description", "<p>La categoria <strong>" + name + "</strong></p>"},
                           {"itemcount", itemcount}, {"childrencount", childrencount}, {"parent_name", ""}};
    }
    static QJsonObject item(int n)
    {
        return QJsonObject{{"id", QString::number(100 + n)}, {"title", QStringLiteral("Titolo %1").arg(n)},
                           {"subtitle", "Sottotitolo"}, {"created", "12/03/2024"},
                           {"image", QStringLiteral("images/i/%1.png").arg(100 + n)}, {"image_override", ""},
                           {"featured", "0"}, {"attachments", QJsonArray()}, {"video", QJsonValue::Null},
                           {"gallery", QJsonArray()}, {"category_name", "Offerte"}};
    }
    static QJsonArray items(int count, int from = 0)
    {
        QJsonArray out;
        for (int i = from; i < from + count; ++i)
            out.append(item(i));
        return out;
    }
    static QJsonObject answer(const QJsonValue& categories, const QJsonArray& items, const QJsonArray& children = {},
                              const QJsonArray& inrowads = {})
    {
        QJsonArray cats = categories.isArray() ? categories.toArray() : QJsonArray{categories};
        return QJsonObject{{"categories", cats}, {"children", children}, {"inrowads", inrowads}, {"items", items}};
    }

    static bool isList(const HttpRequest& r, const QString& id)
    {
        return r.var(QStringLiteral("view")) == QLatin1String("itemlist") && r.var(QStringLiteral("id")) == id;
    }
    // The whole list `whole`, answered as the server pages it.
    void serveList(const QString& id, const QJsonObject& whole, qint64 delayMs = 20)
    {
        const QJsonArray all = whole.value("items").toArray();
        http().on([id](const HttpRequest& r) { return isList(r, id); },
                  FakeAnswer::json(whole).late(delayMs)); // geoOn, or no paging asked for
        const int limit = conf->Params.integer(QStringLiteral("itemlist_limit"), 10);
        for (int start = 0; start <= all.size(); start += limit) {
            QJsonObject page = whole;
            QJsonArray slice;
            for (int i = start; i < std::min<int>(all.size(), start + limit); ++i)
                slice.append(all.at(i));
            page.insert("items", slice);
            if (start > 0)
                for (const char* key : {"categories", "children", "inrowads"})
                    page.remove(QLatin1String(key));
            servePage(id, start, page, delayMs);
        }
    }
    void servePage(const QString& id, int start, const QJsonObject& page, qint64 delayMs = 20)
    {
        servePage(id, start, FakeAnswer::json(page).late(delayMs));
    }
    void servePage(const QString& id, int start, FakeAnswer answer)
    {
        http().on(
            [id, start](const HttpRequest& r) {
                return isList(r, id) && r.hasVar(QStringLiteral("start")) &&
                       r.var(QStringLiteral("start")) == QString::number(start);
            },
            std::move(answer));
    }

    // --- screens
    static ScreenArguments listTarget(const QString& id, const QString& name = QStringLiteral("Offerte"),
                                      const QString& preset = QStringLiteral("41"))
    {
        return target(name, QStringLiteral("itemlist"), id, preset);
    }
    ScreenPtr openList(const QString& id, const QString& preset = QStringLiteral("41"), const NodePtr& caller = {})
    {
        open(listTarget(id, QStringLiteral("Offerte"), preset), caller);
        settle(1500);
        return screens->current();
    }
    std::shared_ptr<ContentContainer> content() const
    {
        const ScreenPtr s = screens->current();
        return s ? s->contentContainer : nullptr;
    }
    // The list's views: those in the content area (the end markers left out), then those
    // that wait below the sight to join it, top to bottom (item rows far down stand there
    // by name and place only, until the list scrolls near them and they are made).
    std::vector<NodePtr> listViews() const
    {
        std::vector<NodePtr> out;
        const ScreenPtr s = screens->current();
        if (!s || !s->contentContainer)
            return out;
        for (const NodePtr& n : s->contentContainer->children())
            if (!n->name().isEmpty() && n->name() != QLatin1String("EmptyContentHeightMarker"))
                out.push_back(n);
        out.insert(out.end(), s->rowsOutOfSight.begin(), s->rowsOutOfSight.end());
        return out;
    }
    QStringList rows() const
    {
        QStringList out;
        for (const NodePtr& n : listViews())
            out << n->name();
        return out;
    }
    int itemRows() const { return int(rows().filter(QRegularExpression("^item-")).size()); }
    NodePtr row(const QString& name) const
    {
        for (const NodePtr& n : listViews())
            if (n->name() == name)
                return n;
        return nullptr;
    }
    template <class T>
    std::shared_ptr<T> rowAs(const QString& name) const
    {
        return std::dynamic_pointer_cast<T>(row(name));
    }
    // The list `listId` under the preset `presetId` showing `layout` rows (and `keys`
    // besides); its first row.
    template <class Row>
    std::shared_ptr<Row> openRows(const QString& listId, const QString& presetId, const char* layout,
                                  const char* keys = "{}")
    {
        preset(presetId, keys);
        Record p = conf->Presets.record(presetId);
        p.set(QStringLiteral("itemlist_view"), QString::fromLatin1(layout));
        conf->Presets.set(presetId, p.json());
        openList(listId, presetId);
        return rowAs<Row>(QStringLiteral("item-0"));
    }
    // The size and place of a child of a template as authored ("row": the template).
    struct Authored {
        double x = 0, y = 0, w = 0, h = 0;
    };
    Authored authored(const QString& templateName, const char* child) const
    {
        const Template* tpl = factory->templates().find(templateName);
        if (!tpl)
            return {};
        if (QLatin1String(child) == QLatin1String("row"))
            return {0, 0, tpl->width, tpl->height};
        for (const TemplateNode& n : tpl->children)
            if (n.name == QLatin1String(child))
                return {n.x, n.y, n.width, n.height};
        return {};
    }
    // The addresses (as sent, percent-encoded) of the images asked for that hold `part`.
    QStringList imagesAsked(const QString& part) const
    {
        QStringList out;
        for (const ImageRequest& r : fakes.images->requests())
            if (const QString url = QString::fromLatin1(r.url.toEncoded()); url.contains(part))
                out << url;
        return out;
    }
    NodePtr loadMore() const { return row(QStringLiteral("ctaButton")); }
    // A click on a view (the load-more bar listens for clicks).
    void click(const NodePtr& node)
    {
        const QPointF p = node->boundsIn(nullptr).center();
        stage->touchBegin(1, p, clock.nowMs());
        clock.advance(40);
        stage->touchEnd(1, p, clock.nowMs());
    }
    // Scrolls a view of the list to the top of the screen (as far as the list goes) and
    // has the scroller tell of its new position, as it does when a finger moves it.
    void bringIntoView(const NodePtr& node)
    {
        const ScreenPtr s = screens->current();
        if (!node || !s || !s->scroller)
            return;
        s->scroller->scrollTo(QPointF(0, node->y()));
        s->scroller->dispatch(ScrollController::SCROLL_POSITION_CHANGE);
        stage->prepareFrame();
    }
    std::vector<HttpRequest> listRequests() const { return fakes.http->requestsToView(QStringLiteral("itemlist")); }
};

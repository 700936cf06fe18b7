#pragma once

#include "support/ScreenApp.h"

#include "Startup/Effects.h"
#include "Startup/Sharing.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/items/ItemViews.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/news_item.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// A header bar with the sub menu that item pages wire (TitleTF, SubtitleTF and
// subMenu with iconFav, favBtn, iconShare, shareBtn, all hidden), 400 x 56 base units
// scaled by the screen like the real one.
class SubMenuBar : public Node, public ScreenBound {
public:
    explicit SubMenuBar(const Fonts& fonts, bool withMenu = true) : Node(QStringLiteral("HeaderBar_default"))
    {
        // The sub menu lies under the bar while it is closed, inside its 56 units.
        auto menu = box(QStringLiteral("subMenu"), 400, 48, 1);
        menu->setY(8);
        addChild(menu);
        addChild(box(QStringLiteral("fullColorContainer"), 400, 56, 1));
        for (const char* name : {"TitleTF", "SubtitleTF"}) {
            auto tf = TextField::create(fonts, QLatin1String(name));
            tf->setPosition(64, name[0] == 'T' ? 8 : 30);
            tf->setWidth(272);
            tf->setAutoSize(TextAutoSize::Left);
            addChild(tf);
        }
        auto fav = TwoStateView::create(QStringLiteral("iconFav"));
        fav->addChild(box(QStringLiteral("off"), 24, 24, 0));
        fav->addChild(box(QStringLiteral("on"), 24, 24, 0));
        fav->refresh();
        fav->setPosition(12, 12);
        if (!withMenu)
            menu->setName(QStringLiteral("noMenu"));
        menu->addChild(fav);
        auto favBtn = box(QStringLiteral("favBtn"), 48, 48, 0);
        menu->addChild(favBtn);
        auto share = box(QStringLiteral("iconShare"), 24, 24, 0);
        share->setPosition(300, 12);
        menu->addChild(share);
        auto shareBtn = box(QStringLiteral("shareBtn"), 48, 48, 0);
        shareBtn->setX(288);
        menu->addChild(shareBtn);
        for (const NodePtr& c : menu->children())
            c->setVisible(false);
    }
    void setTitles(const QString& title, const QString& subtitle)
    {
        std::dynamic_pointer_cast<TextField>(child("TitleTF"))->setText(title);
        std::dynamic_pointer_cast<TextField>(child("SubtitleTF"))->setText(subtitle);
    }
    static NodePtr box(const QString& name, double w, double h, double alpha)
    {
        auto n = Node::create(name);
        n->graphics().beginFill(Qt::white, alpha);
        n->graphics().drawRect(0, 0, w, h);
        n->graphics().endFill();
        return n;
    }
};

// A list row as the item-list rows are made (its favourite mark "favoriteMC"), for
// the related rows and as the row that opens an item.
class FakeItemRow : public Node, public ElementView {
public:
    FakeItemRow() : Node(QStringLiteral("news_ItemListRow"))
    {
        addChild(SubMenuBar::box(QStringLiteral("bg"), 400, 90, 1));
        auto mark = TwoStateView::create(QStringLiteral("favoriteMC"));
        mark->addChild(SubMenuBar::box(QStringLiteral("off"), 20, 20, 0));
        mark->addChild(SubMenuBar::box(QStringLiteral("on"), 20, 20, 0));
        mark->refresh();
        addChild(mark);
    }
    // Named as the row class, whose template (when there is one) it is filled with.
    QString kind() const override { return QStringLiteral("news_ItemListRow"); }
    std::shared_ptr<TwoStateView> mark() const { return std::dynamic_pointer_cast<TwoStateView>(child("favoriteMC")); }
};

// The screen app with the item pages registered, a header bar with a sub menu, share
// and feedback services, and the item preset "3" (item_view "news", every part on).
// Debug messages come as toasts (app_debug "all").
//
//   ItemApp t;
//   t.answerItem("101", ItemApp::fullItem());
//   auto page = t.openItem("101");
struct ItemApp : ScreenApp {
    static constexpr const char* kItemPreset = R"({
        "id": "3", "name": "news", "headerbar_type": "default", "item_view": "news", "page_scroller": "vertical",
        "transition_in": "rl", "transition_time_in": "0.3", "recreate_screen": "1",
        "background_color": "#F4F5F7", "background_opacity": "1", "icons_folder": "icons",
        "contents_ui_color": "#E30613", "item_colorize_icons": "0", "item_scrollToTop": "1",
        "item_background_color": "#FFFFFF", "item_background_opacity": "1",
        "item_show_image": "1", "item_image_height": "220", "item_image_height_t": "",
        "item_image_scale": "proportionalOutside", "item_image_vAlign": "center", "item_image_hAlign": "center",
        "item_image_divider": "", "item_image_divider_height": "20",
        "headerbar_edge_shadow_width": "6", "headerbar_edge_shadow_alpha": "0.3",
        "item_show_video": "1", "item_show_icons": "1", "item_show_gallery": "1", "item_show_attachments": "1",
        "item_show_date": "1", "item_show_title": "1", "item_show_introtext": "1", "item_show_fulltext": "1",
        "item_show_extrafields": "1", "item_show_related": "1",
        "item_show_video_title": "", "item_show_video_icon": "images/icons/video.png",
        "item_show_extrafields_title": "Dettagli", "item_show_related_title": "Correlati",
        "item_show_attachments_title": "Allegati", "item_show_gallery_title": "Galleria",
        "item_show_related_view": "news", "item_show_related_view_preset": "",
        "item_title_font_color": "#1B1B1B", "item_title_font_type": "standard-bold", "item_title_font_size": "24",
        "item_title_font_leading": "0", "item_title_font_spacing": "0",
        "item_subtitle_font_color": "#4B5563", "item_subtitle_font_size": "16",
        "item_html_primary_font_size": "16", "item_html_secondary_font_size": "15",
        "contents_html_headings_metric": "1.5,1.3,1.17,1,0.83,0.67",
        "item_share_pretext": "", "item_share_posttext": "", "can_be_favorite": "1",
        "item_image_quality": "80", "splitTitle": "1", "geoOrderOn": ""})";

    explicit ItemApp(const FakePlatformOptions& options = {}) : ScreenApp(options)
    {
        const Fonts* fonts = &app->need<Fonts>();
        factory->registerView(QStringLiteral("HeaderBar_default"),
                              [fonts] { return std::make_shared<SubMenuBar>(*fonts); });
        factory->registerView(QStringLiteral("HeaderBar_close"),
                              [fonts] { return std::make_shared<SubMenuBar>(*fonts, false); });
        factory->registerView(QStringLiteral("news_ItemListRow"), [] { return std::make_shared<FakeItemRow>(); });
        app->create<Sharing>();
        app->create<Effects>();
        conf->Presets.set(QStringLiteral("3"), json(kItemPreset));
        params(R"({"app_debug": "all", "default_indent": "10", "tap_time": "300",
                   "share_default_pretext": "Guarda", "share_default_posttext": "su Selvor"})");
        conf->Language.set(QStringLiteral("ITEM_DOWNLOADS"), QStringLiteral("download"));
        conf->Language.set(QStringLiteral("ITEM_PLAY_VIDEO"), QStringLiteral("Guarda il video"));
        conf->Language.set(QStringLiteral("FAVORITE_ADDED"), QStringLiteral("Aggiunto"));
        conf->Language.set(QStringLiteral("FAVORITE_REMOVED"), QStringLiteral("Rimosso"));
        conf->Extrafields = Record(json(R"({"5": {"name": "Formato"}, "6": {"name": "Peso"}})"));
        answerScreen("home");
        openHome();
    }

    // The item answer {"contents": contents} for the item request of that id.
    void answerItem(const QString& id, const QJsonObject& contents, qint64 delayMs = 20)
    {
        QJsonObject answer{{"contents", contents}};
        http().on(
            [id](const HttpRequest& r) {
                return (r.var("view") == "item" || r.var("view") == "notification") && r.var("id") == id;
            },
            FakeAnswer::json(answer).late(delayMs));
    }

    // An answer with every part: picture, video, icons, texts, two extra fields (one
    // empty), two related items, one attachment, a gallery.
    static QJsonObject fullItem(const QString& id = QStringLiteral("101"))
    {
        QJsonObject c = json(R"({"title": "Pasta fresca", "subtitle": "Fatta in casa", "created": "12/03/2024",
            "introtext": "<p>Intro <a href=\"event:https://example.org/x\">link</a></p>",
            "fulltext": "<h2>Come</h2><p>Testo</p>", "image": "images/i/101.jpg", "image_override": "",
            "link": "index.php/item/101", "featured": "1", "category_tree": "Home/Ricette",
            "video": "https://cdn.example.org/v.mp4", "video_caption": "Cap", "video_credits": "Cred",
            "gallery": ["images/g/1.jpg", "images/g/2.jpg"],
            "attachments": [{"link": "media/a.pdf", "title": "Ricetta", "titleAttribute": "PDF", "hits": "14"}],
            "extra_fields": [{"id": "5", "value": "A4"}, {"id": 7, "value": ""}, {"id": 6, "value": "2 kg"}]})");
        c.insert("id", id);
        return QJsonObject{{"id", id}, {"category_name", "Ricette"}, {"content_params", c},
                           {"related", json(R"({"list": [{"id": "201", "title": "Uno", "attachments": [{"link": "x"}]},
                                                         {"id": "202", "title": "Due"}]})")["list"]},
                           {"aspect_params", QJsonObject()}, {"navigation_params", QJsonObject()},
                           {"preset_override", QJsonObject()}};
    }
    // An answer whose record holds only these fields.
    static QJsonObject itemWith(const QJsonObject& record, const QString& id = QStringLiteral("101"))
    {
        QJsonObject c = record;
        c.insert("id", id);
        return QJsonObject{{"id", id}, {"content_params", c}};
    }

    // Opens the item screen with preset "4": preset "3" with `keys` written over it
    // (empty texts too, which an override could not set). Runs it until the page has
    // laid itself out; returns the page.
    std::shared_ptr<news_item> openItem(const QString& id, const NodePtr& caller = {}, const char* keys = "{}",
                                        const QString& view = QStringLiteral("item"))
    {
        Record p = conf->Presets.record(QStringLiteral("3"));
        const QJsonObject o = json(keys);
        for (auto it = o.begin(); it != o.end(); ++it)
            p.set(it.key(), it.value());
        p.set(QStringLiteral("id"), QStringLiteral("4"));
        conf->Presets.set(QStringLiteral("4"), p.json());
        ScreenArguments args = target(QStringLiteral("Pasta fresca||Ricette"), view, id, QStringLiteral("4"));
        open(args, caller);
        settle(1500);
        return page();
    }
    std::shared_ptr<news_item> page() const { return body<news_item>(); }
    // The body of that class on the screen on top.
    template <class Body>
    std::shared_ptr<Body> body() const
    {
        const ScreenPtr s = screens->current();
        if (!s || !s->contentContainer)
            return nullptr;
        for (const NodePtr& c : s->contentContainer->children())
            if (auto p = std::dynamic_pointer_cast<Body>(c))
                return p;
        return nullptr;
    }
    QString debugText() const { return fakes.toasts->texts().join('\n'); }

    // The parts a page stacked, top-down: block headers as "header:" + title, item header
    // rows as "row:" + title, the picture as "picture", other parts by name.
    static QStringList stacked(const Node& page)
    {
        std::vector<NodePtr> parts;
        for (const NodePtr& c : page.children()) {
            const QString n = c->name();
            if (n == "rowBkg" || n == "favoriteMC" || n == "pictureShadow" || n.endsWith("Icon"))
                continue;
            parts.push_back(c);
        }
        std::stable_sort(parts.begin(), parts.end(), [](const NodePtr& a, const NodePtr& b) { return a->y() < b->y(); });
        QStringList out;
        for (const NodePtr& c : parts) {
            if (const auto h = std::dynamic_pointer_cast<item_block_header>(c))
                out << "header:" + h->title;
            else if (const auto r = std::dynamic_pointer_cast<item_header_row>(c))
                out << "row:" + r->title;
            else
                out << (c->name() == "imgContainerBox" ? QString("picture") : c->name());
        }
        return out;
    }
};

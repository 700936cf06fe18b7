// The link views: their layout, look and images, the variants' geometry, the
// large row's restacking, and what a tap does.
#include "ElementScreen.h"

#include "display/Filters.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "views/elements/LinkBox.h"
#include "views/elements/LinkRow_XL.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double P = 10; // default_indent of the fixture

// One link element "1" (and more when `more` is given) as the server sends it.
QByteArray oneLink(const char* layout, const char* aspect, const char* nav = R"({"targetView": "screen", "targetViewId": "20"})",
                const char* type = "{}")
{
    // The layout is added to the parsed params, so a test passes only the keys it cares about in
    // `type`.
    QJsonObject params = QJsonDocument::fromJson(type).object();
    params.insert("layout", QLatin1String(layout));
    const QJsonObject e{{"id", "1"},
                        {"type", "1"},
                        {"link_params", params},
                        {"aspect_params", QJsonDocument::fromJson(aspect).object()},
                        {"navigation_params", QJsonDocument::fromJson(nav).object()},
                        {"preset_override", QJsonObject{{"transition_in", "fade"}}}};
    return QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact);
}

// The space above the text inside its field, taking it to be the same above and below: a field of
// 24 with text of 20 gives 2. The column tests need it because a title is centred by its text and
// not by its field.
double gutter(const TextField& f)
{
    return (f.height() - f.textHeight()) / 2;
}

} // namespace

TEST(LinkViewsTest, ARowPlacesItsIconTextsAndDividerOnEachDevice)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        ElementScreen e(ElementScreen::device(device));
        const double W = e.t.stg->baseW;
        e.home(oneLink("LinkRow", R"({"title": "Offerte", "subtitle": "Sconti della settimana", "element_icon": "images/i.png",
                                   "element_show_divider": "1"})").constData());
        const auto row = e.link("1");
        ASSERT_TRUE(row && row->laidOut()) << device;
        const NodePtr icon = row->child("iconContainer");
        // The authored size is used because the live icon box can grow with its image, while the
        // layout is worked out from the template.
        const QSizeF I = e.authored("LinkRow", "iconContainer");
        EXPECT_EQ(icon->x(), 2 * P) << device;
        EXPECT_EQ(icon->y(), (80 - I.height()) / 2) << device;
        for (const char* name : {"TitleTF", "SubtitleTF"}) {
            // Two indents stand before the icon and one after it, so the texts begin at 3 P plus
            // the icon's width.
            EXPECT_EQ(e.text(row, name)->x(), 3 * P + I.width()) << device << name;
            // With that start, the width leaves two indents free at the right edge: 3 P on the
            // left and 2 P on the right make the 5 P taken off.
            EXPECT_EQ(e.text(row, name)->width(), W - I.width() - 5 * P) << device << name;
        }
        EXPECT_FALSE(row->child("DetailsTF")) << "no counter asked for";
        EXPECT_FALSE(row->child("bkgImageContainer")) << "no background image";
        const NodePtr div = row->child("rowDiv");
        ASSERT_TRUE(div);
        EXPECT_EQ(div->width(), W);
        // Measured in the row's own coordinates, so the divider's thickness lies inside the row's
        // 80 units.
        EXPECT_EQ(div->boundsIn(row.get()).bottom(), 80) << "along the bottom edge";
        EXPECT_EQ(div->alpha(), 0.5);
        EXPECT_EQ(row->child("fullColorContainer")->width(), W);
        EXPECT_EQ(row->child("CTA_button")->width(), W);
        EXPECT_EQ(row->row_width, W);
        EXPECT_EQ(row->row_height, 80);
        EXPECT_TRUE(row->cacheAsBitmap()) << "rows are drawn from a render cache";
    }
}

// The texts that are present are stacked by their text heights and the stack is centred in the 80
// units of the row. With texts of 18 and 14, for example, the sum is 32 and the stack begins at
// (80 - 32) / 2 = 24.
TEST(LinkViewsTest, TheTextColumnIsCentredInTheRow)
{
    struct Case {
        const char* what;
        const char* aspect;
        const char* type;
    };
    const Case cases[] = {
        {"title only", R"({"title": "Offerte"})", "{}"},
        {"subtitle only", R"({"subtitle": "Sconti della settimana"})", "{}"},
        {"title, subtitle and counter", R"({"title": "Offerte", "subtitle": "Sconti"})",
         R"({"showCounter": "1", "counter_text": "12 prodotti"})"},
        {"nothing", R"({"title": ""})", R"({"showCounter": "0", "counter_text": "12"})"},
    };
    for (const Case& c : cases) {
        ElementScreen e;
        e.home(oneLink("LinkRow", c.aspect, R"({"targetView": "none"})", c.type).constData());
        const auto row = e.link("1");
        const auto title = e.text(row, "TitleTF"), subtitle = e.text(row, "SubtitleTF"), counter = e.text(row, "DetailsTF");
        // A field that wasn't made counts as 0, so one formula serves each case.
        const double sum = (title ? title->textHeight() : 0) + (subtitle ? subtitle->textHeight() : 0) +
                           (counter ? counter->textHeight() : 0);
        const double top = (80 - sum) / 2;
        EXPECT_EQ(row->child("iconContainer"), nullptr) << c.what;
        if (title) {
            // The field itself begins higher than the stack by its gutter, so that the visible
            // text starts at the centred place.
            EXPECT_NEAR(title->y() + gutter(*title), top, 1e-9) << c.what << ": the title's text itself is centred";
            EXPECT_EQ(title->x(), 3 * P) << c.what << ": no icon";
            // Without an icon only its width drops out of the sum: the indents stay, and 350 units
            // are left.
            EXPECT_EQ(title->width(), 400 - 5 * P) << c.what;
        }
        if (subtitle) {
            // The next field follows after the title's text height, not its field height, so the
            // two fields overlap by the title's gutters.
            EXPECT_NEAR(subtitle->y(), title ? title->y() + title->textHeight() : top, 1e-9)
                << c.what << ": without a title the subtitle's field starts at the centred place";
        }
        if (counter) {
            // This reads the subtitle unchecked, so a case with a counter must have a subtitle
            // too.
            EXPECT_NEAR(counter->y(), subtitle->y() + subtitle->textHeight(), 1e-9) << c.what << ": the counter last";
            EXPECT_EQ(counter->text(), "12 prodotti");
        }
        // An empty title makes no field, and showCounter "0" suppresses the counter even though it
        // has a text. The background and the tap area are made all the same.
        if (QLatin1String(c.what) == QLatin1String("nothing")) {
            EXPECT_FALSE(title || subtitle || counter);
            EXPECT_TRUE(row->child("fullColorContainer") && row->child("CTA_button"));
        }
    }
}

// Each value has its own fallback from the element to the preset. The cases set the element's keys
// with and without element_custom_color_use and compare the background, its opacity, the divider
// and the title.
TEST(LinkViewsTest, StylesComeFromTheElementOrThePreset)
{
    struct Case {
        const char* what;
        const char* aspect;
        quint32 background, divider, title;
        double opacity;
    };
    // The preset: white at 0.8, divider grey, title navy 15.
    const Case cases[] = {
        {"own colours are ignored without element_custom_color_use",
         R"({"title": "A", "element_background_color": "#E30613", "element_background_opacity": "0.5",
             "element_ui_color": "#00FF00", "element_show_divider": "1"})",
         0xFFFFFF, 0xC9CED6, 0x093167, 0.8},
        {"custom colours with an empty background colour: the preset's, while the divider is the element's",
         R"({"title": "A", "element_custom_color_use": "1", "element_background_color": "", "element_ui_color": "#00FF00",
             "element_show_divider": "1"})",
         0xFFFFFF, 0x00FF00, 0x093167, 0.8},
        {"custom colours and the element's title colour",
         R"({"title": "A", "element_custom_color_use": "1", "element_background_color": "#E30613",
             "element_background_opacity": "0.5", "element_title_font_color": "#FFFFFF", "element_show_divider": "1"})",
         0xE30613, 0xC9CED6, 0xFFFFFF, 0.5},
    };
    for (const Case& c : cases) {
        ElementScreen e;
        // The preset's element_ui_color is a colour that no case expects: the divider's fallback
        // is contents_ui_color, and reading the wrong key would show at once.
        e.t.preset("10", R"({"element_background_color": "#FFFFFF", "element_background_opacity": "0.8",
                             "element_ui_color": "#123456", "contents_ui_color": "#C9CED6",
                             "element_title_font_color": "#093167", "element_title_font_size": "15"})");
        e.home(oneLink("LinkRow", c.aspect).constData());
        const auto row = e.link("1");
        const NodePtr bkg = row->child("fullColorContainer");
        // Only the colour is compared here; the opacity is the node's alpha, checked on the next
        // line.
        EXPECT_EQ(bkg->tintColor().rgb() & 0xFFFFFF, c.background) << c.what;
        EXPECT_DOUBLE_EQ(bkg->alpha(), c.opacity) << c.what;
        EXPECT_EQ(row->child("rowDiv")->tintColor().rgb() & 0xFFFFFF, c.divider) << c.what;
        EXPECT_EQ(e.text(row, "TitleTF")->textColor(), c.title) << c.what;
        EXPECT_EQ(e.text(row, "TitleTF")->defaultTextFormat().size, 15) << c.what;
        // The row's baseColor follows the title colour that was finally chosen, whether it came
        // from the element or the preset.
        EXPECT_EQ(row->baseColor, c.title) << c.what;
    }
}

// Both devices get the same record with two background paths, and the choice is followed from the
// bkgImage field to the loaded node and the request that was sent.
TEST(LinkViewsTest, ImagesLoadIntoTheirHoldersAndTheTabletPathWinsOnTablets)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        ElementScreen e(ElementScreen::device(device));
        e.home(oneLink("LinkRow", R"({"title": "A", "element_icon": "images/icon.png", "element_background_image": "images/b.png",
                                   "element_background_image_t": "images/b_t.png", "element_background_scale": "proportionalOutside"})")
                   .constData());
        // Leaves time for the loads and the fade-in to end, as the background's alpha is checked
        // to be 1.
        e.t.settle(1500);
        const auto row = e.link("1");
        const bool tablet = QLatin1String(device) == QLatin1String("ios-tablet");
        EXPECT_EQ(row->bkgImage, tablet ? "images/b_t.png" : "images/b.png") << device;
        const NodePtr background = row->find("bkgImageContainer.bkgImageClip.background1");
        ASSERT_TRUE(background) << device;
        EXPECT_EQ(background->alpha(), 1) << device << ": faded in";
        EXPECT_NEAR(row->bkgImageClip->width(), e.t.stg->baseW, 1e-9) << device;
        EXPECT_TRUE(row->find("iconContainer.icon1")) << device;
        const auto& requests = e.t.fakes.images->requests();
        // The icon is requested too, in no promised order, so the test looks for one matching
        // request: the server's address followed by the chosen path, with the scale mode the
        // record asks for.
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const ImageRequest& r) {
            return r.url.toString() == "http://127.0.0.1:8123/" + row->bkgImage && r.scale == ScaleMode::ProportionalOutside;
        })) << device;
    }
    // A tablet without its own path takes the phone's.
    ElementScreen tablet(ElementScreen::device("ios-tablet"));
    // An empty tablet path counts as no path, just like an absent one.
    tablet.home(oneLink("LinkRow", R"({"element_background_image": "images/b.png", "element_background_image_t": ""})").constData());
    EXPECT_EQ(tablet.link("1")->bkgImage, "images/b.png");
}

// A shadow size is given in content units and becomes whole pixels through the stage scale. A size
// that rounds to 0 adds no filter at all, rather than one without effect.
TEST(LinkViewsTest, OutlinesFollowTheirKeysScaledToThePixel)
{
    ElementScreen e; // phone: 2.7 pixels a unit
    e.home(oneLink("LinkRow", R"({"title": "A", "subtitle": "B", "element_title_drop_shadow": "1.5",
                               "element_subtitle_drop_shadow": "0.1", "element_primary_drop_shadow": "2",
                               "element_drop_shadow_color": "#000000", "element_drop_shadow_strength": "3"})")
               .constData());
    const auto row = e.link("1");
    const auto& titleFilters = e.text(row, "TitleTF")->filters();
    ASSERT_EQ(titleFilters.size(), 1u);
    // filters() holds the base type, so the cast also checks which kind of filter was made.
    const auto* glow = dynamic_cast<const ShapeShadowFilter*>(titleFilters[0].get());
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->blurX, 4) << "1.5 x 2.7 = 4.05, to the nearest pixel";
    // The strength is taken as it stands; only the size is scaled.
    EXPECT_EQ(glow->strength, 3);
    EXPECT_TRUE(e.text(row, "SubtitleTF")->filters().empty()) << "0.27 pixels round to none";
    // element_primary_drop_shadow is set, so this also covers a shadow key whose field doesn't
    // exist.
    EXPECT_FALSE(row->child("DetailsTF")) << "a counter that isn't shown gets no outline";
}

// Rows are as wide as the stage and as high as their template; boxes are square, with sides
// derived from the stage width on each device.
TEST(LinkViewsTest, VariantsTakeTheirSizesOnEachDevice)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        ElementScreen e(ElementScreen::device(device));
        const double W = e.t.stg->baseW;
        e.home(R"([{"id": "1", "type": "1", "link_params": {"layout": "LinkRow_XL"}, "aspect_params": {"title": "A"}},
                   {"id": "2", "type": "1", "link_params": {"layout": "LinkBox_half"}, "aspect_params": {"title": "A"}},
                   {"id": "3", "type": "1", "link_params": {"layout": "LinkBox_third"}, "aspect_params": {"title": "A"}}])");
        const auto xl = e.link("1"), half = e.link("2"), third = e.link("3");
        EXPECT_EQ(xl->row_width, W) << device;
        EXPECT_EQ(xl->row_height, e.templateHeight("LinkRow_XL")) << device;
        EXPECT_TRUE(xl->cacheAsBitmap()) << device;
        struct {
            std::shared_ptr<LinkElement> box;
            // On the phone this makes 200 and 133.33 units, on the tablet 350 and 233.33.
            double size;
        } boxes[] = {{half, W / 2}, {third, W / 3}};
        for (const auto& b : boxes) {
            // The box's own width is an exact third, although the flow records it as 33.3333 per
            // cent.
            EXPECT_DOUBLE_EQ(b.box->row_width, b.size) << device << b.box->kind().toStdString();
            EXPECT_DOUBLE_EQ(b.box->row_height, b.size);
            EXPECT_NEAR(b.box->child("fullColorContainer")->width(), b.size, 1e-9);
            EXPECT_NEAR(b.box->child("CTA_button")->height(), b.size, 1e-9);
            const auto title = e.text(b.box, "TitleTF");
            EXPECT_EQ(title->x(), P);
            // One indent on each side: 180 units of text in the phone's half box.
            EXPECT_NEAR(title->width(), b.size - 2 * P, 1e-9);
            // Unlike the rows, which are checked above to be drawn from a cache.
            EXPECT_FALSE(b.box->cacheAsBitmap()) << "boxes are not render-cached";
        }
    }
}

// Five boxes in one list: a half with and without dividers, a third with icon and title, one with
// a subtitle only, and an empty one. The column is the icon with the texts below it, centred in
// the square.
TEST(LinkViewsTest, BoxesCentreTheirColumnAndShowTheirSuggestedHeight)
{
    ElementScreen e;
    e.home(R"([{"id": "1", "type": "1", "link_params": {"layout": "LinkBox_half"},
                "aspect_params": {"title": "Negozi", "element_icon": "images/i.png", "element_show_divider": "1"}},
               {"id": "2", "type": "1", "link_params": {"layout": "LinkBox_half"},
                "aspect_params": {"title": "Negozi", "element_icon": "images/i.png"}},
               {"id": "3", "type": "1", "link_params": {"layout": "LinkBox_third", "show_suggested_height": "1"},
                "aspect_params": {"title": "Negozi", "element_icon": "images/i.png"}},
               {"id": "4", "type": "1", "link_params": {"layout": "LinkBox_third", "show_suggested_height": "1"},
                "aspect_params": {"subtitle": "Trova il punto vendita"}},
               {"id": "5", "type": "1", "link_params": {"layout": "LinkBox_third", "show_suggested_height": "1"},
                "aspect_params": {}}])");
    const auto half = std::dynamic_pointer_cast<LinkBox>(e.element("1"));
    const auto third = std::dynamic_pointer_cast<LinkBox>(e.element("3"));
    const NodePtr halfIcon = half->child("iconContainer"), thirdIcon = third->child("iconContainer");
    const auto halfTitle = e.text(half, "TitleTF"), thirdTitle = e.text(third, "TitleTF");
    // Taken from the template, since the live icon box may have grown by the time it is read.
    const double I = e.authored("LinkBox_half", "iconContainer").height();
    const double It = e.authored("LinkBox_third", "iconContainer").height();

    // The half box counts the field's height, the third its text height; both move on by the text height.
    EXPECT_NEAR(half->elementsHeight, I + halfTitle->height(), 1e-9);
    EXPECT_NEAR(halfIcon->y(), (200 - half->elementsHeight) / 2, 1e-9);
    // The icon is centred across the box as well, while the title begins one indent from the left
    // edge.
    EXPECT_NEAR(halfIcon->x(), (200 - e.authored("LinkBox_half", "iconContainer").width()) / 2, 1e-9);
    EXPECT_NEAR(halfTitle->y(), halfIcon->y() + I, 1e-9);
    EXPECT_NEAR(third->elementsHeight, It + thirdTitle->textHeight(), 1e-9);
    // 400 / 3 is the box's exact side on the phone, the same value as its row_width.
    EXPECT_NEAR(thirdIcon->y(), (400.0 / 3 - third->elementsHeight) / 2, 1e-9);
    // The box has an icon and a title but no subtitle, and the count comes to 2.
    EXPECT_EQ(half->countText, 2u);

    const auto suggested = e.text(third, "suggestedHeightTF");
    ASSERT_TRUE(suggested);
    // The column plus four indents, rounded down: an icon of 40 and a text of 18.6 would give 98.6
    // and show "98".
    EXPECT_EQ(suggested->text(), QString::number(int(std::floor(It + thirdTitle->textHeight() + 4 * P))));
    // The last child is drawn on top, so the number stays readable over the background and the
    // icon.
    EXPECT_EQ(third->childIndex(suggested.get()), third->numChildren() - 1) << "above the others";
    // Its right edge keeps one indent from the box's right edge, whatever the width of the number.
    EXPECT_NEAR(suggested->x(), 400.0 / 3 - suggested->width() - P, 1e-9);

    // Without an icon nothing moves sideways and the title starts the column.
    const auto textOnly = std::dynamic_pointer_cast<LinkBox>(e.element("4"));
    EXPECT_FALSE(textOnly->child("iconContainer"));
    EXPECT_EQ(e.text(textOnly, "SubtitleTF")->x(), P);
    EXPECT_EQ(e.text(e.element("5"), "suggestedHeightTF")->text(), "NaN") << "an empty column";

    // Dividers: bottom and left edge when asked for, none otherwise.
    EXPECT_NEAR(half->child("sideDiv")->height(), 200, 1e-9);
    EXPECT_EQ(half->child("sideDiv")->boundsIn(half.get()).left(), 0);
    EXPECT_EQ(half->child("rowDiv")->boundsIn(half.get()).bottom(), 200);
    // The second box differs from the first only in the missing element_show_divider key, so an
    // absent key means no dividers.
    EXPECT_FALSE(e.element("2")->child("sideDiv") || e.element("2")->child("rowDiv"));
}

// The row first builds its parts as direct children, then moves them into drawableContents when
// its load queue completes. The test looks at it before and after that moment, and at a row with
// nothing to load.
TEST(LinkViewsTest, TheLargeRowRestacksItsPartsOnceItsImagesHaveEnded)
{
    ElementScreen e;
    // Must be set before home(), and be long enough that the loads are still running when it
    // returns; otherwise the first state could not be seen.
    e.t.fakes.images->setDelay(3000);
    e.home(R"([{"id": "1", "type": "1", "link_params": {"layout": "LinkRow_XL"},
                "aspect_params": {"title": "Volantino", "subtitle": "Fino a domenica", "element_icon": "images/i.png",
                                  "element_background_image": "images/b.png", "element_show_divider": "1",
                                  "element_title_drop_shadow": "1"},
                "navigation_params": {"targetView": "screen", "targetViewId": "20"}},
               {"id": "2", "type": "1", "link_params": {"layout": "LinkRow_XL"},
                "aspect_params": {"title": "Orari"}, "navigation_params": {"targetView": "none"}},
               {"id": "3", "type": "1", "link_params": {"layout": "LinkRow"},
                "aspect_params": {"title": "Orari"}, "navigation_params": {"targetView": "none"}}])");
    const auto xl = std::dynamic_pointer_cast<LinkRow_XL>(e.element("1"));
    ASSERT_TRUE(xl && xl->laidOut());
    EXPECT_TRUE(xl->queue) << "its loads are under way";
    // The layer exists already but stands outside the tree until the parts move into it.
    EXPECT_FALSE(xl->drawableContents->parent());
    e.t.settle(3000);
    EXPECT_FALSE(xl->queue) << "the queue is gone once it has completed";
    ASSERT_EQ(xl->drawableContents->parent(), xl.get());
    QStringList order;
    // Children are drawn in list order, so this is also the stacking from back to front: the
    // background colour first and the texts last.
    for (const NodePtr& c : xl->drawableContents->children())
        order << c->name();
    EXPECT_EQ(order, QStringList({"fullColorContainer", "bkgImageContainer", "iconContainer", "rowDiv", "TitleTF", "SubtitleTF"}));
    // The tap area stays a child of the row itself; inside the layer it would be one more name in
    // the list above.
    EXPECT_EQ(xl->children().back()->name(), "CTA_button") << "the tap area above the layer";
    // Both halves are needed: the container has left the row's direct children, and the image is
    // now found through the layer without a clip in between.
    EXPECT_TRUE(xl->find("bkgImageContainer") == nullptr && xl->find("drawableContents.bkgImageContainer.background1"))
        << "no fade-in holder: the image goes straight into its container";
    EXPECT_EQ(xl->find("drawableContents.TitleTF")->filters().size(), 1u) << "the outline moved with its field";

    // Nothing to load: restacked at once. Target "none": no tap area; a LinkRow keeps an inert one.
    const auto plain = std::dynamic_pointer_cast<LinkRow_XL>(e.element("2"));
    // No time passes between the two states here, since this row has no image to wait for.
    EXPECT_EQ(plain->drawableContents->parent(), plain.get());
    EXPECT_FALSE(plain->child("CTA_button"));
    EXPECT_TRUE(e.element("3")->child("CTA_button"));
    // The area is there for a LinkRow but isn't armed, as its target is "none".
    EXPECT_FALSE(e.link("3")->tapArmed());
}

// Follows one link from its record to the opened screen, then goes back and taps it again.
TEST(LinkViewsTest, ATapOpensTheTargetScreenWithTheSameArgumentsEachTime)
{
    ElementScreen e;
    // The record carries an externalUrl although its target is a screen, so that the check on
    // externalUrl can show that it is dropped.
    e.home(oneLink("LinkRow", R"({"title": "Offerte"})",
                R"({"targetView": "screen", "targetViewId": "20", "target_headerbar_title": "Offerte||Selvor",
                    "preset": "1", "canGoBack": "0", "screenParams": "tab=2", "externalUrl": "https://x.example"})")
               .constData());
    e.t.answerScreen("20", "[]");
    const auto row = e.link("1");
    EXPECT_EQ(row->externalUrl, "") << "only outside links keep their address";
    // The header title of the link becomes the name in the record handed to the screen, with its
    // two bars still in it.
    EXPECT_EQ(row->action.screenGroup.str("name"), "Offerte||Selvor");
    EXPECT_FALSE(row->action.screenGroup.contains("systemCall")) << "an absent key stays absent";

    // The limit itself is excluded: 250 ms is no longer a tap, and the 249 ms below still is one.
    e.touch(row, 250); // as long as the tap time: no tap
    e.t.settle(600);
    EXPECT_EQ(e.screen()->targetViewId(), "");
    EXPECT_TRUE(e.t.fakes.haptics->played().isEmpty());

    e.touch(row, 249);
    e.t.settle(1000);
    const ScreenPtr opened = e.screen();
    ASSERT_EQ(opened->targetViewId(), "20");
    // One vibration, counted from the start of the test: the touch that was too long gave none.
    EXPECT_EQ(e.t.fakes.haptics->played().size(), 1);
    EXPECT_TRUE(opened->datas.sameAs(row->action.screenGroup)) << "the link's ScreenGroup becomes the screen's record";
    // The screen holds its caller weakly, so it has to be locked before it can be compared.
    EXPECT_EQ(opened->caller.lock(), row);
    EXPECT_FALSE(opened->canGoBack);
    EXPECT_EQ(opened->screenParams, "tab=2");

    // Leaves the opened screen so that the link can be tapped once more.
    e.t.screens->screenExit();
    e.t.settle(1000);
    e.touch(row, 40);
    e.t.settle(1000);
    // Compares the pointers and not the ids. The cached screen is found by the arguments of the
    // link, so a tap that changed them in passing would open a second screen.
    EXPECT_EQ(e.screen(), opened) << "the same arguments find the cached screen";

    // canGoBack: only the text "0" says no.
    for (const char* value : {R"("1")", R"("")", "0", "null"}) {
        const QByteArray nav = QByteArray(R"({"targetView": "screen", "canGoBack": )") + value + "}";
        EXPECT_TRUE(LinkAction(Record(QJsonDocument::fromJson(nav).object()), Record()).canGoBack) << value;
    }
    EXPECT_TRUE(LinkAction(Record(), Record()).canGoBack) << "absent";
}

// Each address goes through a tap on a link with the target "external". An opened one must leave
// exactly one analytics event, a refused one none.
TEST(LinkViewsTest, OutsideLinksOpenThroughTheOpenerWithTheirEvent)
{
    struct Case {
        const char* what;
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"a web address", "https://www.selvor.example/volantino", true},
        {"a mail address", "mailto:clienti@selvor.example", true},
        {"a scheme the opener refuses", "intent://scan#Intent;end", false},
        {"no address at all", "", false},
    };
    for (const Case& c : cases) {
        ElementScreen e;
        // The address is pasted into the JSON as it stands, so a case's url must not contain
        // quotes or backslashes.
        const QByteArray nav = QByteArray(R"({"targetView": "external", "externalUrl": ")") + c.url + "\"}";
        e.home(oneLink("LinkRow", R"({"title": "Volantino"})", nav.constData()).constData());
        const ScreenPtr home = e.screen();
        // Drops the events logged while the home screen opened, leaving those that follow from the
        // tap.
        e.t.fakes.analytics->clear();
        e.touch(e.element("1"), 40);
        e.t.settle(800);
        EXPECT_EQ(e.screen(), home) << c.what << ": the app stays on its screen";
        EXPECT_EQ(e.t.fakes.urls->opened().size(), c.opened ? 1 : 0) << c.what;
        const auto events = e.t.fakes.analytics->eventsNamed("select_content");
        // An ASSERT, as events[0] is read below and would be out of range for an empty list.
        ASSERT_EQ(events.size(), c.opened ? 1 : 0) << c.what;
        if (c.opened) {
            EXPECT_EQ(events[0].param("item_category"), "External URL");
            EXPECT_EQ(events[0].param("character"), c.url);
            // The event names the screen the link was tapped on, which is why home is kept before
            // the touch.
            EXPECT_EQ(events[0].param("item_name"), "[ From: " + home->name() + " ]");
        } else {
            EXPECT_FALSE(e.debugs.isEmpty()) << c.what << ": says why";
        }
    }
}

// The same stage is drawn three times: filling the cache, reading from it, and with the row's
// cache switched off. The title's shadow and the icon are included because they make the row more
// than flat colour.
TEST(LinkViewsTest, ACachedRowDrawsTheSamePixelsAsAnUncachedOne)
{
    ElementScreen e;
    e.home(oneLink("LinkRow", R"({"title": "Offerte", "subtitle": "Sconti della settimana", "element_icon": "images/i.png",
                               "element_show_divider": "1", "element_title_drop_shadow": "1",
                               "element_custom_color_use": "1", "element_background_color": "#E30613"})")
               .constData());
    // The images and fades must have ended first; otherwise the three pictures could differ
    // because the scene had changed, not because of the cache.
    e.t.settle(1500);
    const auto row = e.link("1");
    // Without this the comparison would prove nothing, as all three pictures would be drawn the
    // same way.
    ASSERT_TRUE(row->cacheAsBitmap());
    Renderer renderer;
    // The renderer has to be given the factory before the first drawing, so that the row's bitmap
    // can be kept for the second.
    renderer.setCacheFactory(BitmapRenderCache::factory());
    const QImage cached = renderer.renderStage(*e.t.stage);
    const QImage again = renderer.renderStage(*e.t.stage); // from the kept bitmap
    row->setCacheAsBitmap(false);
    const QImage plain = renderer.renderStage(*e.t.stage);
    // QImage compares the pixels, so a difference of one colour step anywhere on the stage fails
    // the test.
    EXPECT_EQ(cached, plain);
    EXPECT_EQ(again, plain);
}

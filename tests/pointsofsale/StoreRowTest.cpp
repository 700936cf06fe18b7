// The store rows of item lists: the six layouts at phone and tablet width, the address,
// the distance by the location state, the open-state icon, the icon strips and the tap.
#include "support/ItemApp.h"
#include "support/StoreApp.h"

#include <gtest/gtest.h>

namespace {

// The indent in which the expected places are written. Sizes of pictures, logos and rows are read
// from the templates instead.
constexpr double p = 10;

// Members are destroyed in reverse order, so the row is released before the app it lives in. Keep
// t declared first.
struct Opened {
    std::unique_ptr<StoreApp> t;
    std::shared_ptr<PdvRow> row;
    double W = 400;
};

// A store list of `stores` in `layout` rows under the preset changed by `keys`.
Opened open(const char* profile, const char* layout, const QJsonArray& stores, const char* keys = "{}",
            bool location = true)
{
    // The app is held on the heap, so returning the Opened by value moves a pointer and leaves the
    // app itself where it is.
    Opened o{std::make_unique<StoreApp>(StoreApp::on(profile)), nullptr};
    // Location and stores have to be set up before the list opens, since the row is laid out
    // during the opening and would otherwise lack its distance or its data.
    if (location)
        o.t->allowLocation();
    o.t->serveStores(stores);
    o.row = o.t->openStores(layout, keys);
    // The stage width differs between phone and tablet. Taking it from the app lets the same
    // formulas hold for both.
    o.W = o.t->stg->baseW;
    return o;
}

// The authored size and place of a child of a layout's template ("row": the template).
using Spec = ListApp::Authored;
// Expected sizes are read from the template the row is built from, so a changed picture or logo
// size in a template carries over to the expectations without an edit here.
Spec spec(const StoreApp& t, const char* layout, const char* child)
{
    return t.authored(QString(layout) + "_ItemListRow", child);
}

// Gives null when the row has no such child; many checks rest on that to show that a part was left
// out.
NodePtr at(const PdvRow& row, const char* name) { return row.child(QLatin1String(name)); }
std::shared_ptr<TextField> text(const PdvRow& row, const char* name) { return ListStyle::text(row, QLatin1String(name)); }

// The shown lines of the text stack, top down, and how far the stack reaches.
struct Stack {
    // Both sums are kept because the layouts stack differently: pdv and pdv5 advance by the height
    // of the field, pdv2 and pdv3 by the height of the text in it.
    std::vector<std::shared_ptr<TextField>> lines;
    double fieldHeights = 0, textHeights = 0;
};
Stack stackOf(const PdvRow& row)
{
    Stack s;
    // The names stand in the order in which the lines are expected from top to bottom. Lines the
    // row does not have are skipped, so lines[0] is the first one shown, whichever that is.
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "DistanceTF", "AnnounceTF"})
        if (auto f = text(row, name)) {
            s.lines.push_back(f);
            s.fieldHeights += f->height();
            s.textHeights += f->textHeight();
        }
    return s;
}

// Holds two stores: the second is there so that the distance between the two rows can be measured,
// which is the height of the slot.
const QJsonArray kOne{StoreApp::store(0), StoreApp::store(1)};

TEST(StoreRowLayout, Pdv)
{
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(profile);
        const Opened o = open(profile, "pdv", kOne);
        ASSERT_TRUE(o.row);
        const PdvRow& row = *o.row;
        const double W = o.W;
        // The name "row" yields the size of the template itself, so H.h is the height against
        // which the layouts centre their content.
        const Spec pic = spec(*o.t, "pdv", "imageContainer"), sub = spec(*o.t, "pdv", "subLogoContainer"),
                   main = spec(*o.t, "pdv", "mainLogoContainer"), H = spec(*o.t, "pdv", "row");
        ASSERT_TRUE(row.laidOut());
        EXPECT_TRUE(row.cacheAsBitmap());
        EXPECT_DOUBLE_EQ(row.thisH, H.h);
        EXPECT_DOUBLE_EQ(o.t->row("item-1")->y() - row.y(), H.h) << "the slot is the template's height";

        const NodePtr box = at(row, "imageContainer");
        ASSERT_TRUE(box);
        EXPECT_DOUBLE_EQ(box->x(), 2 * p);
        EXPECT_DOUBLE_EQ(box->y(), (H.h - pic.h) / 2);
        // The mask must be the row's own rounded one and stand level with the picture; at another
        // y it would cut the picture in the wrong place.
        EXPECT_EQ(box->mask(), at(row, "rounded_mask"));
        EXPECT_DOUBLE_EQ(at(row, "rounded_mask")->y(), box->y());
        const NodePtr logo = at(row, "mainLogoContainer");
        ASSERT_TRUE(logo);
        EXPECT_DOUBLE_EQ(logo->x(), 2 * p + (pic.w - main.w) / 2) << "centred on the picture";
        EXPECT_DOUBLE_EQ(logo->y(), box->y() + pic.h - main.h / 2) << "across its bottom edge";
        const NodePtr subLogo = at(row, "subLogoContainer");
        ASSERT_TRUE(subLogo);
        EXPECT_DOUBLE_EQ(subLogo->x(), W - sub.w - p);
        EXPECT_DOUBLE_EQ(subLogo->y(), sub.y);

        for (const char* name : {"DateTF", "TitleTF", "SubtitleTF", "DistanceTF"})
            EXPECT_DOUBLE_EQ(text(row, name)->x(), 3 * p + pic.w) << name;
        // The text starts at 3p + pic.w, so with this width it ends at W - 2p - sub.w, one indent
        // left of the secondary logo, which starts at W - p - sub.w. The distance line does not
        // give way to the logo and runs on to W - 2p.
        EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - 5 * p - pic.w - sub.w);
        EXPECT_DOUBLE_EQ(text(row, "SubtitleTF")->width(), W - 5 * p - pic.w - sub.w);
        EXPECT_DOUBLE_EQ(text(row, "DateTF")->width(), W - 5 * p - pic.w - sub.w);
        EXPECT_DOUBLE_EQ(text(row, "DistanceTF")->width(), W - 5 * p - pic.w) << "the distance keeps its width";

        // The block of shown lines centred on the template height, by field height.
        EXPECT_FALSE(at(row, "AnnounceTF"));
        // The block is the sum of the field heights, and half of what the template leaves over
        // goes above it. With a template of 100 and fields adding up to 60 the first line would
        // start at 20. The loop then checks that the lines follow without gaps.
        const Stack s = stackOf(row);
        ASSERT_EQ(s.lines.size(), 4u);
        EXPECT_DOUBLE_EQ(row.nextY, s.fieldHeights);
        EXPECT_DOUBLE_EQ(row.yOffset, (H.h - s.fieldHeights) / 2);
        EXPECT_DOUBLE_EQ(s.lines[0]->y(), row.yOffset);
        for (std::size_t i = 1; i < s.lines.size(); ++i)
            EXPECT_DOUBLE_EQ(s.lines[i]->y(), s.lines[i - 1]->y() + s.lines[i - 1]->height());
        EXPECT_EQ(text(row, "SubtitleTF")->text(), "Via Rizzoli 12\n40125 Bologna (BO)");
        EXPECT_EQ(text(row, "DistanceTF")->text(), "1.2 km dalla tua posizione");
        EXPECT_DOUBLE_EQ(at(row, "fullColorContainer")->width(), W);
        EXPECT_DOUBLE_EQ(row.ctaButton()->width(), W);
        EXPECT_DOUBLE_EQ(at(row, "rowDiv")->x(), W / 2);
    }
}

TEST(StoreRowLayout, PdvWithoutPicture)
{
    struct Case {
        const char* name;
        const char* keys;
        QJsonObject changes;
        bool mainLogo; // the path decides, not whether the picture shows
        // The path of the picture expected to be shown; empty means that no picture box may exist
        // and no store picture may be requested.
        QString picture;
    };
    // The first and the third case both show no picture but differ in the main logo. Without a
    // path there is nothing for the logo to belong to; with the picture merely switched off the
    // path is still there, and so is the logo.
    const std::vector<Case> cases = {
        {"no picture, no default", R"({"itemlist_use_default_image": "0"})", {{"image", ""}}, false, ""},
        {"no picture, the default",
         R"({"itemlist_use_default_image": "1", "itemlist_default_image": "images/stores/default.png"})",
         {{"image", ""}}, true, "images/stores/default.png"},
        {"picture switched off", R"({"itemlist_items_show_image": "0"})", {}, true, ""},
    };
    for (const char* profile : {"android-phone", "ios-tablet"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.name);
            const Opened o = open(profile, "pdv", {StoreApp::store(0, c.changes)}, c.keys);
            const PdvRow& row = *o.row;
            const double W = o.W;
            const Spec sub = spec(*o.t, "pdv", "subLogoContainer"), pic = spec(*o.t, "pdv", "imageContainer");
            EXPECT_EQ(bool(at(row, "imageContainer")), !c.picture.isEmpty());
            // Joining the list makes this an exact check: an additional request for a store
            // picture would show up in the string.
            EXPECT_EQ(o.t->imagesAsked("/stores/").join(' '),
                      c.picture.isEmpty() ? QString() : "http://127.0.0.1:8123/" + c.picture);
            EXPECT_EQ(bool(at(row, "mainLogoContainer")), c.mainLogo);
            EXPECT_EQ(o.t->imagesAsked("logo/main.png").size(), c.mainLogo ? 1 : 0);
            if (c.mainLogo) {
                // The place is worked out from the width of the picture box even where that box is
                // not built, so the logo does not move when pictures are switched off.
                EXPECT_DOUBLE_EQ(at(row, "mainLogoContainer")->x(),
                                 2 * p + (pic.w - spec(*o.t, "pdv", "mainLogoContainer").w) / 2)
                    << "at the picture box's place";
            }
            // Without a picture the text begins at 2p instead of 3p + pic.w, and its width grows
            // by the same amount. Its right end stays where it was: 2p + W - 4p - sub.w is again W
            // - 2p - sub.w.
            const double x = c.picture.isEmpty() ? 2 * p : 3 * p + pic.w;
            EXPECT_DOUBLE_EQ(text(row, "TitleTF")->x(), x);
            if (c.picture.isEmpty()) {
                EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - 4 * p - sub.w);
                EXPECT_DOUBLE_EQ(text(row, "DistanceTF")->width(), W - 4 * p);
            }
        }
}

TEST(StoreRowLayout, Pdv2AndPdv3StackByTextHeight)
{
    // Field 36 is the announcement. It adds a fifth line to the stack in these two layouts.
    const QJsonObject announced = StoreApp::storeWith(0, "36", "Aperto anche a Ferragosto");
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(profile);
        {
            const Opened o = open(profile, "pdv2", {announced});
            const PdvRow& row = *o.row;
            const double W = o.W;
            const Spec pic = spec(*o.t, "pdv2", "imageContainer"), sub = spec(*o.t, "pdv2", "subLogoContainer"),
                       main = spec(*o.t, "pdv2", "mainLogoContainer"), H = spec(*o.t, "pdv2", "row");
            const Stack s = stackOf(row);
            ASSERT_EQ(s.lines.size(), 5u) << "date, title, address, distance, announcement";
            EXPECT_EQ(text(row, "SubtitleTF")->text(), "Via Rizzoli 12 40125 Bologna (BO)") << "one line";
            EXPECT_EQ(text(row, "AnnounceTF")->text(), "Aperto anche a Ferragosto");
            // The height of the block counts the leading indent and the main logo as well as the
            // lines, and it is this total that is centred.
            EXPECT_DOUBLE_EQ(row.nextY, p + main.h + s.textHeights);
            // Guards the test itself: if text and field heights were equal, the checks of the
            // stacking below could not tell one way from the other.
            EXPECT_LT(s.textHeights, s.fieldHeights) << "shorter than the same lines by field height";
            EXPECT_DOUBLE_EQ(row.yOffset, (H.h - row.nextY) / 2);
            EXPECT_DOUBLE_EQ(at(row, "mainLogoContainer")->y(), p + row.yOffset) << "the logo opens the block";
            EXPECT_DOUBLE_EQ(s.lines[0]->y(), p + main.h + row.yOffset);
            for (std::size_t i = 1; i < s.lines.size(); ++i)
                EXPECT_DOUBLE_EQ(s.lines[i]->y(), s.lines[i - 1]->y() + s.lines[i - 1]->textHeight());
            EXPECT_DOUBLE_EQ(at(row, "imageContainer")->x(), W - pic.w - 2 * p);
            EXPECT_DOUBLE_EQ(at(row, "imageContainer")->y(), row.yOffset) << "the picture's top with the block's";
            EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->x(), W - sub.w - 2 * p);
            // Starts from the y the template gives the main logo, adds the height of the picture
            // and then the centring offset that the whole block gets.
            EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->y(), main.y + pic.h + row.yOffset) << "under the picture";
            EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - pic.w - 4 * p - sub.w);
            EXPECT_DOUBLE_EQ(text(row, "DistanceTF")->width(), W - pic.w - 4 * p - sub.w);
            // The date leaves out the secondary logo's width that the title and the distance give
            // up, and the announcement ignores the picture too and spans the row between indents
            // of 2p.
            EXPECT_DOUBLE_EQ(text(row, "DateTF")->width(), W - pic.w - 4 * p);
            EXPECT_DOUBLE_EQ(text(row, "AnnounceTF")->width(), W - 4 * p);
        }
        {
            const Opened o = open(profile, "pdv3", {announced}, R"({"itemlist_items_background_image": "images/bkg.png"})");
            const PdvRow& row = *o.row;
            const double W = o.W;
            const Spec sub = spec(*o.t, "pdv3", "subLogoContainer"), pic = spec(*o.t, "pdv3", "imageContainer"),
                       dim = spec(*o.t, "pdv3", "imageDim");
            EXPECT_FALSE(at(row, "mainLogoContainer")) << "never a main logo";
            EXPECT_TRUE(o.t->imagesAsked("logo/main.png").isEmpty());
            const Stack s = stackOf(row);
            // There is no logo in this layout, so just the leading indent is added to the texts,
            // unlike pdv2.
            EXPECT_DOUBLE_EQ(row.nextY, p + s.textHeights);
            const NodePtr box = at(row, "imageContainer");
            EXPECT_DOUBLE_EQ(box->y(), text(row, "TitleTF")->y()) << "the picture stands with the title";
            EXPECT_FALSE(at(row, "imageDim")->visible());
            const NodePtr mask = at(row, "rounded_mask");
            EXPECT_EQ(box->mask(), mask);
            // The mask is a square whose side is the width of the imageDim child, used for the
            // height too. That child is there for its size and stays hidden.
            EXPECT_DOUBLE_EQ(mask->width(), dim.w);
            EXPECT_DOUBLE_EQ(mask->height(), dim.w);
            EXPECT_DOUBLE_EQ(mask->y(), box->y());
            EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->x(), box->x());
            EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->y(), box->y() + pic.h);
            EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - pic.w - 4 * p) << "only the announcement narrows";
            EXPECT_DOUBLE_EQ(text(row, "AnnounceTF")->width(), W - 4 * p - sub.w);
            const auto bkg = at(row, "bkgImageContainer")->children();
            // Checked before front() is called, which needs a child to be there.
            ASSERT_EQ(bkg.size(), 1u);
            EXPECT_DOUBLE_EQ(bkg.front()->width(), W) << "the background across the laid-out row";
        }
        // Without picture the texts start at 2p and take W - 3p.
        for (const char* layout : {"pdv2", "pdv3"}) {
            const Opened o = open(profile, layout, {StoreApp::store(0, {{"image", ""}})},
                                  R"({"itemlist_use_default_image": "0"})");
            EXPECT_FALSE(at(*o.row, "imageContainer")) << layout;
            EXPECT_DOUBLE_EQ(text(*o.row, "DateTF")->x(), 2 * p) << layout;
            // The text then ends at 2p + W - 3p = W - p, one indent from the right edge.
            EXPECT_DOUBLE_EQ(text(*o.row, "DateTF")->width(), o.W - 3 * p) << layout;
        }
    }
}

TEST(StoreRowLayout, Pdv4DistanceIconGoesWithTheDistance)
{
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(profile);
        // The second round opens the list without the location being allowed. Distance line and
        // icon must go together, and the icon file must not even be requested.
        for (const bool location : {true, false}) {
            SCOPED_TRACE(location ? "location on" : "location off");
            const Opened o = open(profile, "pdv4", {StoreApp::storeWith(0, "36", "Nuovo reparto bio")}, "{}", location);
            const PdvRow& row = *o.row;
            const double W = o.W;
            const Spec pic = spec(*o.t, "pdv4", "imageContainer"), sub = spec(*o.t, "pdv4", "subLogoContainer"),
                       icon = spec(*o.t, "pdv4", "distanceIconContainer");
            const auto distance = text(row, "DistanceTF");
            const NodePtr box = at(row, "distanceIconContainer");
            EXPECT_EQ(bool(distance), location);
            EXPECT_EQ(bool(box), location);
            EXPECT_EQ(o.t->imagesAsked("pdv_itemlist_distance").size(), location ? 1 : 0);
            if (location) {
                EXPECT_DOUBLE_EQ(box->x(), 3 * p + pic.w);
                EXPECT_DOUBLE_EQ(box->y(), distance->y());
                // The box takes its side from the height of the distance line, not from its
                // template.
                EXPECT_DOUBLE_EQ(box->width(), distance->height()) << "a square as high as the line";
                EXPECT_DOUBLE_EQ(box->height(), distance->height());
                // The text is nevertheless set off by the template's icon width plus a fifth of an
                // indent, so its place does not follow the actual size of the square. Its width
                // brings it to the same right end as without an icon: W - 2p.
                EXPECT_DOUBLE_EQ(distance->x(), 3 * p + pic.w + icon.w + 0.2 * p);
                EXPECT_DOUBLE_EQ(distance->width(), W - 5 * p - pic.w - icon.w - 0.2 * p);
            }
            const auto announce = text(row, "AnnounceTF");
            ASSERT_TRUE(announce);
            EXPECT_EQ(announce->text(), "Nuovo reparto bio");
            EXPECT_DOUBLE_EQ(announce->x(), 3 * p + pic.w);
            EXPECT_DOUBLE_EQ(announce->width(), W - 5 * p - pic.w - sub.w) << "the title's width";
            // The stack lists the announcement last, so being its last element means that nothing
            // was shown after it.
            EXPECT_EQ(stackOf(row).lines.back(), announce) << "the announcement ends the block";
        }
    }
}

TEST(StoreRowLayout, Pdv5PictureRightLogoOpensTheBlock)
{
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        SCOPED_TRACE(profile);
        // Any text will do as the announcement here: this layout shows it as an icon and not as a
        // line.
        const Opened o = open(profile, "pdv5", {StoreApp::storeWith(0, "36", "x")});
        const PdvRow& row = *o.row;
        const double W = o.W;
        const Spec pic = spec(*o.t, "pdv5", "imageContainer"), sub = spec(*o.t, "pdv5", "subLogoContainer"),
                   main = spec(*o.t, "pdv5", "mainLogoContainer"), H = spec(*o.t, "pdv5", "row");
        const Stack s = stackOf(row);
        // Here the logo begins the block without the leading indent that pdv2 has, and the lines
        // count by field height again.
        EXPECT_DOUBLE_EQ(row.nextY, main.h + s.fieldHeights);
        EXPECT_DOUBLE_EQ(row.yOffset, (H.h - row.nextY) / 2);
        EXPECT_DOUBLE_EQ(at(row, "mainLogoContainer")->x(), 2 * p);
        EXPECT_DOUBLE_EQ(at(row, "mainLogoContainer")->y(), row.yOffset);
        EXPECT_DOUBLE_EQ(s.lines.front()->y(), main.h + row.yOffset);
        const NodePtr box = at(row, "imageContainer");
        EXPECT_DOUBLE_EQ(box->x(), W - pic.w - 2 * p);
        EXPECT_DOUBLE_EQ(box->y(), row.yOffset);
        EXPECT_DOUBLE_EQ(at(row, "rounded_mask")->y(), row.yOffset);
        EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->x(), box->x());
        // One indent separates the secondary logo from the picture above it. When there is no
        // picture the logo moves up to the top of the block, as the second list shows.
        EXPECT_DOUBLE_EQ(at(row, "subLogoContainer")->y(), row.yOffset + pic.h + p);
        EXPECT_DOUBLE_EQ(text(row, "TitleTF")->width(), W - 5 * p - pic.w - sub.w);
        EXPECT_DOUBLE_EQ(text(row, "DistanceTF")->width(), W - 5 * p - pic.w);
        EXPECT_TRUE(at(row, "announceIcon")) << "any announcement shows the icon";
        EXPECT_FALSE(at(row, "AnnounceTF"));

        const Opened bare = open(profile, "pdv5", {StoreApp::store(0, {{"image", ""}})},
                                 R"({"itemlist_use_default_image": "0"})");
        EXPECT_DOUBLE_EQ(text(*bare.row, "DateTF")->x(), 2 * p);
        // Without a picture the width gains pic.w + p: W - 5p - pic.w - sub.w becomes W - 4p -
        // sub.w.
        EXPECT_DOUBLE_EQ(text(*bare.row, "DateTF")->width(), bare.W - 4 * p - sub.w);
        EXPECT_DOUBLE_EQ(at(*bare.row, "subLogoContainer")->y(), bare.row->yOffset) << "without picture: at the block's top";
    }
}

TEST(StoreRowLayout, Pdv6FlowsFromTheTopAndStaysInItsSlot)
{
    // Repeated so that the title wraps over enough lines to push the text past the lower edge of
    // the picture, which the "long block" case depends on.
    const QString longTitle = QString("Selvor Superstore Centro Commerciale Gran Reno ").repeated(3);
    struct Case {
        const char* name;
        QJsonObject store;
        const char* keys;
    };
    // The first two cases differ in whether the text ends above or below the picture's lower edge,
    // which decides where the announcement goes. The third has no picture and no announcement and
    // takes the other branch below. A second store follows in the list to show that the slot keeps
    // its height.
    const std::vector<Case> cases = {
        {"short block", StoreApp::withField(StoreApp::storeWith(0, "36", "Nuovo orario", {{"created", ""}}), "38", ""),
         "{}"},
        {"long block", StoreApp::storeWith(0, "36", "Nuovo orario", {{"title", longTitle}}), "{}"},
        {"picture off, logo top right", StoreApp::storeWith(0, "36", ""), R"({"itemlist_items_show_image": "0"})"},
    };
    for (const char* profile : {"android-phone", "ios-tablet"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.name);
            const Opened o = open(profile, "pdv6", {c.store, StoreApp::store(1)}, c.keys);
            const PdvRow& row = *o.row;
            const double W = o.W;
            const Spec pic = spec(*o.t, "pdv6", "imageContainer"), main = spec(*o.t, "pdv6", "mainLogoContainer"),
                       H = spec(*o.t, "pdv6", "row");
            const Stack s = stackOf(row);
            EXPECT_DOUBLE_EQ(s.lines.front()->y(), 2 * p) << "from the top, not centred";
            EXPECT_DOUBLE_EQ(row.yOffset, 0);
            // The corner tab stands in the top right corner, clear of the picture.
            const NodePtr tab = at(row, "openMC");
            EXPECT_NEAR(tab->x() + tab->width(), W, 0.05);
            EXPECT_DOUBLE_EQ(tab->y(), 0);
            // Being at most 2p wide and high is what keeps the tab clear: the picture ends 2p from
            // the right edge and starts 2p from the top.
            EXPECT_LE(tab->height(), 2 * p);
            EXPECT_LE(tab->width(), 2 * p);
            // value(0) gives an empty string if nothing was requested, so a missing icon fails the
            // comparison instead of reading past the end of the list. This layout uses the "rev"
            // set of icons.
            EXPECT_EQ(o.t->imagesAsked("itemlist_open_state").value(0).toStdString(),
                      "http://127.0.0.1:8123/images/icons/pdv_itemlist_open_state_rev_1.png");
            EXPECT_FALSE(at(row, "announceIcon"));
            const NodePtr logo = at(row, "mainLogoContainer");
            ASSERT_TRUE(logo);
            const auto address = text(row, "SubtitleTF");
            const auto distance = text(row, "DistanceTF");
            // Follows the stack downwards: the end of the distance line first, and then the
            // secondary logo if the row has one.
            double stackEnd = distance->y() + distance->height();
            if (const NodePtr sub = at(row, "subLogoContainer")) {
                EXPECT_DOUBLE_EQ(sub->x(), 2 * p);
                EXPECT_DOUBLE_EQ(sub->y(), stackEnd) << "in the stack after the distance";
                stackEnd += spec(*o.t, "pdv6", "subLogoContainer").h; // its template's (the logo may reach past it)
            }
            if (row.pictureShown()) {
                EXPECT_DOUBLE_EQ(at(row, "imageContainer")->x(), W - pic.w - 2 * p);
                EXPECT_DOUBLE_EQ(at(row, "imageContainer")->y(), 2 * p);
                EXPECT_DOUBLE_EQ(logo->x(), W - pic.w - 2 * p + (pic.w - main.w) / 2);
                EXPECT_DOUBLE_EQ(logo->y(), 2 * p + pic.h - main.h / 2);
                EXPECT_DOUBLE_EQ(address->width(), W - 4 * p - pic.w - p);
                const auto announce = text(row, "AnnounceTF");
                ASSERT_TRUE(announce);
                // This is not simply the larger of the two places. With the picture ending at 120,
                // a text ending at 125 puts the announcement at 125 and not at 130; the indent is
                // added only when the text ends at or above the picture's edge.
                const double expected = stackEnd > 2 * p + pic.h ? stackEnd : 2 * p + pic.h + p; // one indent under the picture
                EXPECT_DOUBLE_EQ(announce->y(), expected);
                // Makes sure that the cases do what their names say: just the long one may reach
                // past the picture, otherwise one of the two placements would go untested.
                EXPECT_EQ(std::string(c.name) == "long block", stackEnd > 2 * p + pic.h);
            } else {
                EXPECT_FALSE(at(row, "AnnounceTF"));
                // With no picture to sit on, the logo takes the top right corner at 2p from both
                // edges, and the address may use the full width between the indents.
                EXPECT_DOUBLE_EQ(logo->x(), W - main.w - 2 * p);
                EXPECT_DOUBLE_EQ(logo->y(), 2 * p);
                EXPECT_DOUBLE_EQ(address->width(), W - 4 * p);
            }
            // Content past the slot is cut at the row's edge; the next row keeps its place.
            ASSERT_TRUE(row.scrollRect());
            // The clip is as wide as the stage and as high as the template. Without it the long
            // block would be drawn over the next row, which starts at H.h whatever this row
            // contains.
            EXPECT_EQ(*row.scrollRect(), QRectF(0, 0, W, H.h));
            EXPECT_DOUBLE_EQ(row.height(), H.h);
            EXPECT_DOUBLE_EQ(o.t->row("item-1")->y() - row.y(), H.h);
        }
}

TEST(StoreRow, AddressComposition)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> values; // street, postal code, city, province
        const char* twoLines;
        const char* oneLine;
    };
    const std::vector<Case> cases = {
        {{{"12", "Via Rizzoli 12"}, {"25", "40125"}, {"23", "Bologna"}, {"24", "BO"}},
         "Via Rizzoli 12\n40125 Bologna (BO)", "Via Rizzoli 12 40125 Bologna (BO)"},
        {{{"12", "Piazza Grande 1"}, {"23", "Modena"}}, "Piazza Grande 1\n Modena ()", "Piazza Grande 1  Modena ()"},
        {{}, "\n  ()", "   ()"},
    };
    StoreApp t;
    for (const Case& c : cases) {
        // The store's own fields are replaced as a whole by those of the case, so an id that is
        // not listed is missing from the record and not merely empty.
        Record item(StoreApp::store(0));
        QJsonArray fields;
        for (const auto& [id, value] : c.values)
            fields.append(QJsonObject{{"id", id}, {"value", value}});
        item.set("extra_fields", fields);
        const PdvRow::StoreValues v = PdvRow::storeValues(*t.app, item);
        // The parts are street, line break, postal code, space, city, and the province in
        // brackets, and the separators stay when a value is missing. With street and city alone
        // the result is "Piazza Grande 1\n Modena ()", where the space before Modena is the one
        // after the absent postal code. The one-line form puts a space in place of the line break.
        EXPECT_EQ(PdvRow::address(v, false), c.twoLines);
        EXPECT_EQ(PdvRow::address(v, true), c.oneLine);
    }
    // A store without any address value still shows the line with its separators.
    const Opened o = open("android-phone", "pdv", {[] {
                              // Changes a copy of the store inside a lambda, so that the row can
                              // be opened in a single expression. This repeats the empty case
                              // through the real list and not just through the function.
                              QJsonObject s = StoreApp::store(0);
                              s.insert("extra_fields", QJsonArray());
                              return s;
                          }()});
    ASSERT_TRUE(text(*o.row, "SubtitleTF"));
    EXPECT_EQ(text(*o.row, "SubtitleTF")->text(), "\n  ()");
}

TEST(StoreRow, DistanceOnlyWithAPositionTheAppMayUse)
{
    struct Case {
        const char* name;
        LocationAuthorisation::Status permission;
        // The user's own switch, whether the device's location service is available, and whether a
        // position has already arrived.
        bool switchOn, available, known;
        const char* distance;
        bool shown;
    };
    using S = LocationAuthorisation::Status;
    // The first case meets every condition, and each of the others breaks just one of them. A
    // condition that is no longer looked at makes exactly its own case fail.
    const std::vector<Case> cases = {
        {"all there", S::Granted, true, true, true, "850 m", true},
        {"the user's switch off", S::Granted, false, true, true, "850 m", false},
        {"permission refused", S::Denied, true, true, true, "850 m", false},
        {"location service off", S::Granted, true, false, true, "850 m", false},
        {"no position yet", S::Granted, true, true, false, "850 m", false},
        {"no distance from the server", S::Granted, true, true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreApp t;
        // Comes before the case's own settings, which are then laid over it. In the other order it
        // could put back what the case has just switched off.
        t.allowLocation(c.known);
        t.fakes.locationAuthorisation->change(c.permission);
        t.defaults->geoEnabled = c.switchOn;
        t.fakes.location->setAvailable(c.available);
        t.serveStores({StoreApp::store(0, {{"distance", c.distance}})});
        // The second layout is included because it builds its distance line together with an icon.
        for (const char* layout : {"pdv", "pdv4"}) {
            const auto row = t.openStores(layout);
            ASSERT_TRUE(row) << layout;
            EXPECT_EQ(row->distanceShown(), c.shown) << layout;
            EXPECT_EQ(bool(text(*row, "DistanceTF")), c.shown) << layout;
            if (c.shown) {
                EXPECT_EQ(text(*row, "DistanceTF")->text(), "850 m dalla tua posizione");
            }
            // Leaves the list before the other layout is opened in the same app.
            t.backKey();
            t.settle();
        }
    }
}

// A store list ordered by distance asks for the whole list with geoOn only once a
// position is known; before that it pages like any list.
TEST(StoreRow, DistanceOrderWaitsForAPosition)
{
    StoreApp t;
    t.preset("70", R"({"geoOrderOn": "distance", "recreate_screen": "1"})");
    // Allows the location without supplying a position: this is the state in which the order by
    // distance has to wait.
    t.allowLocation(false);
    t.serveStores({StoreApp::store(0, {{"distance", ""}}), StoreApp::store(1, {{"distance", ""}})});
    auto row = t.openStores("pdv");
    ASSERT_TRUE(row);
    ASSERT_EQ(t.listRequests().size(), 1u);
    EXPECT_FALSE(t.listRequests().back().hasVar("geoOn"));
    // Paging starts at 0, as in a list without this order; neither the missing position nor the
    // preset may hold the request back.
    EXPECT_EQ(t.listRequests().back().var("start"), "0");
    t.backKey();
    t.settle();

    t.fakes.location->start({});
    // From here on a position is known. The next opening has to send a request of its own, which
    // the count of two below confirms.
    t.fakes.location->push(44.4941, 11.3463);
    row = t.openStores("pdv");
    ASSERT_EQ(t.listRequests().size(), 2u);
    // The value is made of the order key, the latitude and the longitude. The start variable must
    // be gone, because the server can sort by distance only over the whole list and not page by
    // page.
    EXPECT_EQ(t.listRequests().back().var("geoOn"), "distance,44.4941,11.3463");
    EXPECT_FALSE(t.listRequests().back().hasVar("start"));
}

TEST(StoreRow, OpenStateIconByTheServersCode)
{
    struct Case {
        const char* layout;
        const char* code;
        const char* asked; // "" none
    };
    // The code goes into the file name as text and need not be a number. Characters with a meaning
    // in an address are encoded: "../a?b#c d" becomes "..%2Fa%3Fb%23c%20d", so it remains part of
    // one file name. An empty code requests no icon.
    const std::vector<Case> cases = {
        {"pdv", "1", "images/icons/pdv_itemlist_open_state_1.png"},
        {"pdv3", "chiuso", "images/icons/pdv_itemlist_open_state_chiuso.png"},
        {"pdv6", "0", "images/icons/pdv_itemlist_open_state_rev_0.png"},
        {"pdv2", "../a?b#c d", "images/icons/pdv_itemlist_open_state_..%2Fa%3Fb%23c%20d.png"},
        {"pdv5", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " \"" + c.code + "\"");
        StoreApp t;
        // Debug output is switched on because the message about a missing state is read from the
        // toasts. The second key gives the holder its own picture.
        t.params(R"({"app_debug": "all", "pdv_open_state_one_icon": "images/icons/pdv_open_state_one.png"})");
        t.serveStores({StoreApp::storeWith(0, "31", c.code)});
        const auto row = t.openStores(c.layout);
        ASSERT_TRUE(row);
        EXPECT_EQ(t.imagesAsked("itemlist_open_state").join(' ').toStdString(),
                  QString(c.asked).isEmpty() ? std::string() : "http://127.0.0.1:8123/" + std::string(c.asked));
        if (QString(c.asked).isEmpty()) {
            EXPECT_TRUE(t.fakes.toasts->texts().join('\n').contains("no open state"));
        }
        // The holder's own picture in its inner box, the state icon over it.
        const NodePtr holder = at(*row, "openMC");
        ASSERT_TRUE(holder);
        EXPECT_EQ(t.imagesAsked("pdv_open_state_one").size(), 1u);
        EXPECT_EQ(holder->child("iconCont1")->children().size(), 1u);
        // The inner box is always the first child, and a state icon makes it two. The holder
        // therefore stays in the row when the store has no code.
        EXPECT_EQ(holder->children().size(), QString(c.asked).isEmpty() ? 1u : 2u);
    }

    // A code the icon pack has no icon for: nothing shows, the holder stays, a debug message says so.
    StoreApp t;
    t.params(R"({"app_debug": "all"})");
    // Every image request is now answered with an empty, transparent picture, which the row has to
    // treat as an icon that does not exist.
    t.fakes.images->setAnyImage(QSize(), Qt::transparent);
    t.serveStores({StoreApp::storeWith(0, "31", "7")});
    const auto row = t.openStores("pdv");
    // The answer to the icon request needs time to arrive; before that the holder could have one
    // child for the wrong reason.
    t.settle(100);
    ASSERT_TRUE(at(*row, "openMC"));
    EXPECT_EQ(at(*row, "openMC")->children().size(), 1u);
    EXPECT_TRUE(t.fakes.toasts->texts().join('\n').contains("no icon \"pdv_itemlist_open_state_7\""));
}

TEST(StoreRow, IconStripsFromTheRightEdge)
{
    // The video value is empty on purpose of the check: its icon is still expected in the strips
    // below, so the presence of the key counts and not its content.
    const QJsonObject everything = StoreApp::store(
        0, {{"featured", "1"}, {"attachments", QJsonArray{QJsonObject{{"link", "a.pdf"}}}}, {"video", ""},
            {"gallery", QJsonArray{"g.png"}}});
    struct Case {
        const char* layout;
        const char* announce;
        const char* keys;
        QStringList top;    // from the right edge, the favourite mark last
        QStringList bottom; // from the right edge
    };
    const QStringList run = {"attachmentsIcon", "videoIcon", "galleryIcon"};
    // The same announcement is treated differently by layout: pdv shows its icon for "1" but not
    // for "si", pdv5 for both, and pdv6 for neither. Switching the icons off clears both strips
    // but leaves the favourite mark, which then moves to the edge.
    const std::vector<Case> cases = {
        {"pdv", "1", "{}", {"announceIcon", "featuredIcon", "favoriteMC"}, run},
        {"pdv", "si", "{}", {"featuredIcon", "favoriteMC"}, run},
        {"pdv5", "si", "{}", {"announceIcon", "featuredIcon", "favoriteMC"}, run},
        {"pdv6", "1", "{}", {"featuredIcon", "favoriteMC"}, run},
        {"pdv", "1", R"({"itemlist_items_show_icons": "0"})", {"favoriteMC"}, {}},
        {"pdv5", "1", R"({"item_show_video": "0"})", {"announceIcon", "featuredIcon", "favoriteMC"},
         {"attachmentsIcon", "galleryIcon"}},
    };
    for (const char* profile : {"android-phone", "ios-tablet"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + " " + c.layout + " " + c.announce + " " + c.keys);
            QJsonObject s = StoreApp::storeWith(0, "36", c.announce);
            // Copies the four values over the store that carries the case's announcement, so that
            // both sets end up in one record.
            for (const char* key : {"featured", "attachments", "video", "gallery"})
                s.insert(key, everything.value(key));
            const Opened o = open(profile, c.layout, {s}, c.keys);
            for (const QStringList* strip : {&c.top, &c.bottom}) {
                // Begins at the right edge of the row and moves to the left side of each icon in
                // turn. The right side of the next icon must meet it exactly, so a gap, an overlap
                // or a wrong order fails.
                double right = o.W;
                for (const QString& name : *strip) {
                    const NodePtr n = o.row->child(name);
                    ASSERT_TRUE(n) << name.toStdString();
                    EXPECT_DOUBLE_EQ(n->x() + n->width(), right) << name.toStdString() << " flush against the next";
                    right = n->x();
                }
            }
            // The other direction: an icon in neither list must not exist. The favourite mark is
            // not in this loop because it is in the top strip of each case.
            for (const char* name : {"announceIcon", "featuredIcon", "attachmentsIcon", "videoIcon", "galleryIcon"})
                EXPECT_EQ(bool(at(*o.row, name)), c.top.contains(name) || c.bottom.contains(name)) << name;
        }

    // The single strip of pdv2, pdv3 and pdv4: the plain rows' rule.
    const Opened o = open("android-phone", "pdv3", {everything});
    const double W = o.W;
    const NodePtr featured = at(*o.row, "featuredIcon"), attachments = at(*o.row, "attachmentsIcon"),
                  video = at(*o.row, "videoIcon"), gallery = at(*o.row, "galleryIcon");
    EXPECT_DOUBLE_EQ(featured->x(), W - featured->width());
    EXPECT_DOUBLE_EQ(attachments->x(), W - attachments->width());
    // The step to the left is the width of the icon before, not the icon's own: the video moves by
    // the width of the attachments icon, the gallery by that of the video. This matters as soon as
    // the icons differ in width.
    EXPECT_DOUBLE_EQ(video->x(), W - attachments->width() - attachments->width());
    EXPECT_DOUBLE_EQ(gallery->x(), video->x() - video->width());
    EXPECT_DOUBLE_EQ(o.row->favoriteMC()->x(), W - o.row->favoriteMC()->width() - featured->width());
}

TEST(StoreRow, LookFromTheStoreFillRule)
{
    struct Case {
        const char* keys;
        quint32 fill;
    };
    // The colour of the items is used only while the category colour is set, although the category
    // colour itself does not appear. With that one empty the fill is F4F5F7, even though the
    // items' colour is still given.
    for (const Case& c : {Case{R"({"itemlist_items_background_color": "#FFEEDD", "itemlist_cat_background_color": "#000001"})", 0xFFEEDD},
                          Case{R"({"itemlist_items_background_color": "#FFEEDD", "itemlist_cat_background_color": ""})", 0xF4F5F7}}) {
        SCOPED_TRACE(c.keys);
        const Opened o = open("android-phone", "pdv2", kOne, c.keys);
        const NodePtr fill = at(*o.row, "fullColorContainer");
        // The alpha byte is masked off, as rgb() delivers it together with the colour and the
        // expected values have none.
        EXPECT_EQ(fill->tintColor().rgb() & 0xFFFFFF, c.fill);
        EXPECT_DOUBLE_EQ(fill->tintAmount(), 1);
        EXPECT_DOUBLE_EQ(at(*o.row, "rowDiv")->alpha(), 0.5);
        EXPECT_DOUBLE_EQ(o.row->favoriteMC()->tintAmount(), 1) << "the marks in the UI colour";
        EXPECT_DOUBLE_EQ(at(*o.row, "openMC")->tintAmount(), 0) << "the open state keeps its colours";
    }
}

TEST(StoreRow, TapOpensTheStoreOrItsPageWithTheRowAsCaller)
{
    struct Case {
        const char* callWebview;
        const char* targetView;
        const char* targetViewId;
    };
    // The id contains a space to show the difference between the two targets: the item view gets
    // it unchanged as "80 01", while in the web address it has to be encoded as 80%2001.
    for (const Case& c : {Case{"0", "item", "80 01"},
                          Case{"1", "webview",
                               "http://127.0.0.1:8123/index.php?option=com_k2&view=item&id=80%2001&template=vennot"}}) {
        SCOPED_TRACE(c.callWebview);
        // Kept in a variable because open() takes a plain pointer into it; the bytes have to live
        // until the call is over.
        const QByteArray keys = QStringLiteral(R"({"itemlist_call_webview": "%1"})").arg(c.callWebview).toUtf8();
        const Opened o = open("android-phone", "pdv4", {StoreApp::store(0, {{"id", "80 01"}})}, keys.constData());
        StoreApp& t = *o.t;
        // Noted before the tap, so that the later comparison proves that a new screen has opened.
        const ScreenPtr list = t.screens->current();
        t.tap(o.row->ctaButton());
        t.settle(600);
        const ScreenPtr opened = t.screens->current();
        ASSERT_NE(opened, list);
        EXPECT_EQ(opened->datas.str("name"), "Negozi");
        EXPECT_EQ(opened->targetView(), c.targetView);
        EXPECT_EQ(opened->targetViewId(), c.targetViewId);
        EXPECT_EQ(opened->datas.str("preset"), "70");
        // The screen holds its caller weakly, so lock() gives the row only while something else
        // keeps it alive; here that is o.row.
        EXPECT_EQ(opened->caller.lock(), o.row);
        EXPECT_EQ(opened->presets.str("itemlist_view"), "pdv4");
    }

    // The store's page (today the item page) marks the row when the user keeps the store.
    StoreApp t;
    // Created just when the app has none yet, so that a set-up that already brings one is not
    // given a second.
    if (!t.app->get<Sharing>())
        t.app->create<Sharing>();
    t.serveStores({StoreApp::store(0)});
    // The condition on view and id limits this answer to the page of the store; the list's own
    // request is left to serveStores().
    t.http().on([](const HttpRequest& r) { return r.var("view") == "item" && r.var("id") == "100"; },
                FakeAnswer::json(QJsonObject{{"contents", ItemApp::itemWith({{"title", "Selvor 0"}}, "100")}}));
    const auto row = t.openStores("pdv");
    EXPECT_EQ(row->favoriteMC()->state(), 1);
    t.tap(row->ctaButton());
    t.settle(1500);
    const NodePtr favBtn = t.screens->current()->headerBar->find("subMenu.favBtn");
    ASSERT_TRUE(favBtn);
    Event add(PointerEvents::Click);
    favBtn->dispatch(add);
    // The row is no longer on the current screen when the button is clicked, yet its mark must
    // change, so the page has to reach it through the caller it was given.
    EXPECT_EQ(row->favoriteMC()->state(), 2);
}

} // namespace

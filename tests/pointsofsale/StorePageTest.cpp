// The store page: its head, the info boxes made from the store's fields and their
// addresses, the departments and services grids, the second pass, and the header's
// share and favourite.
#include "support/StorePageApp.h"

#include "platform/UrlOpener.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/gridExtraField.h"
#include "views/items/varH_extrafield_row.h"
#include "views/pointsofsale/PdvInfoBoxes.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The image and share addresses expected below are this root plus a relative path, so the trailing
// slash has to stay: the paths themselves begin without one.
const QString kRoot = QStringLiteral("http://127.0.0.1:8123/");

// The sum is in the coordinates of the node's parent. It may therefore be compared with the y of a
// sibling, but not with a place inside another container.
double bottomOf(const NodePtr& n)
{
    return n->y() + n->height();
}

// Whether the image was asked for (since the request number `from`).
bool requested(const StorePageApp& t, const QString& path, qsizetype from = 0)
{
    // The request log belongs to the app and keeps growing while a test opens one page after
    // another. A check that must not be met by an earlier page's request needs the log size noted
    // before the opening as `from`; with `from` equal to the current size the loop has nothing to
    // look at and the answer is false.
    const auto& all = t.fakes.images->requests();
    for (qsizetype i = from; i < all.size(); ++i)
        if (all.at(i).url == QUrl(kRoot + path))
            return true;
    return false;
}

// The names keep the order in which the boxes were made, so comparing this list with an expected
// one checks order and duplicates as well as presence.
QStringList namesOf(const std::vector<PdvInfoBox>& boxes)
{
    QStringList out;
    for (const PdvInfoBox& b : boxes)
        out << b.name;
    return out;
}

// The result points into the caller's vector. Keep that vector in a named variable for as long as
// the pointer is used; a vector returned straight into the call would be gone at the end of the
// statement. The first box of the name wins, and null means there is none.
const PdvInfoBox* boxNamed(const std::vector<PdvInfoBox>& boxes, const char* name)
{
    for (const PdvInfoBox& b : boxes)
        if (b.name == QLatin1String(name))
            return &b;
    return nullptr;
}

// GoogleTest builds a new fixture for each test, so answers, parameters and logs do not leak from
// one test to another. Within one test they do carry over, which is why some tests clear a fake or
// note a log size before the next opening.
struct StorePageTest : ::testing::Test {
    StorePageApp t;
    void close()
    {
        // Goes back and then lets the pending work finish, so that the page being left is out of
        // the way before a test changes the answer or opens the next page.
        t.backKey();
        t.settle();
    }
};

TEST_F(StorePageTest, WhichBoxesAStoreGets)
{
    // The order matters here: this is also the order in which the boxes are made, and the lists
    // are compared element by element.
    const QStringList every{"address", "distance", "surface", "numbers", "website", "email", "open_time"};
    struct Case {
        const char* name;
        // Pairs of field id and new value, laid over the complete set of store fields. A case
        // therefore names just what differs from a store that has everything.
        std::vector<std::pair<int, const char*>> changes;
        const char* distance;
        QStringList boxes;
    };
    // The distance box hangs on the distance text alone: the second case keeps location and map
    // address and still loses it. In the third case emptying 13 and 14 removes the numbers box, 15
    // the website, 16 the e-mail and 17 the opening times, which leaves address, distance and
    // surface. In the last case 17 alone takes the whole opening-times box with it, although the
    // Sunday fields still hold values.
    const std::vector<Case> cases = {
        {"every value", {}, "1,2 km", every},
        {"no distance, though a location and a map", {}, "", {"address", "surface", "numbers", "website", "email", "open_time"}},
        {"no times and no contacts", {{13, ""}, {14, ""}, {15, ""}, {16, ""}, {17, ""}}, "1,2 km", {"address", "distance", "surface"}},
        {"a website without a text or address", {{15, ","}, {12, ""}}, "", {"address", "numbers", "email", "open_time"}},
        {"Sunday fields without opening times", {{17, ""}}, "", {"address", "surface", "numbers", "website", "email"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList leftOut;
        const auto boxes = PdvInfoBoxes::make(*t.app, StorePageApp::fieldsWith(c.changes), c.distance, &leftOut);
        EXPECT_EQ(namesOf(boxes), c.boxes);
        // Ties the report to the result: with all seven boxes made nothing may be reported as left
        // out, and as soon as one is missing the report must not be empty. A box dropped without a
        // word fails here.
        EXPECT_EQ(leftOut.isEmpty(), c.boxes == every) << leftOut.join(", ").toStdString();
    }
    // A store without any value still shows its address line, as the configuration builds it.
    const auto bare = PdvInfoBoxes::make(*t.app, QJsonArray(), "");
    // Must stop the test on failure, because front() on an empty vector is undefined. The text
    // expected next is the address pattern with its four values empty: " - " after the street, a
    // space after the postal code, then " (" and ")", which makes " -   ()".
    ASSERT_EQ(namesOf(bare), QStringList{"address"});
    EXPECT_EQ(bare.front().introtext, " -   ()");
}

TEST_F(StorePageTest, WhatEachBoxSaysAndOpens)
{
    // A row changes some fields, names one box and one of its strings, and gives the text expected
    // there. An expected "" means that the string is empty while the box itself is still made,
    // since a missing box ends the test.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> changes;
        const char* box;
        // A pointer to a data member: it lets one table check the left text, the right text, the
        // second line, the icon or the address, with a single comparison in the loop.
        QString PdvInfoBox::*field;
        const char* expected;
    };
    const auto F = [](QString PdvInfoBox::*f) { return f; };
    const std::vector<Case> cases = {
        {"address", {}, "address", F(&PdvInfoBox::introtext), "Via Rizzoli 9 - 40125 Bologna (BO)"},
        {"distance", {}, "distance", F(&PdvInfoBox::introtext), "1,2 km da te"},
        {"directions", {}, "distance", F(&PdvInfoBox::detailsText), "Indicazioni"},
        {"directions address", {}, "distance", F(&PdvInfoBox::externalUrl),
         "https://maps.example.com/?daddr=44.49%2C11.34&place=ChIJ123"},
        {"no place id", {{11, ""}}, "distance", F(&PdvInfoBox::externalUrl), "https://maps.example.com/?daddr=44.49%2C11.34&place="},
        {"no location: no directions", {{10, ""}}, "distance", F(&PdvInfoBox::externalUrl), ""},
        {"no location: no second line", {{10, ""}}, "distance", F(&PdvInfoBox::detailsText), ""},
        {"surface", {}, "surface", F(&PdvInfoBox::introtext), "Superficie: 450 mq"},
        {"both numbers: telephone", {}, "numbers", F(&PdvInfoBox::introtext), "Tel. 051 123456"},
        {"both numbers: fax on the right", {}, "numbers", F(&PdvInfoBox::introtext2), "Fax: 051 654321"},
        {"numbers are not tapped", {}, "numbers", F(&PdvInfoBox::externalUrl), ""},
        {"telephone only", {{14, ""}}, "numbers", F(&PdvInfoBox::icon2), ""},
        {"fax only: no left line", {{13, ""}}, "numbers", F(&PdvInfoBox::introtext), ""},
        {"fax only: its icon", {{13, ""}}, "numbers", F(&PdvInfoBox::icon2), "pdv_item_icon_fax"},
        {"website text", {}, "website", F(&PdvInfoBox::introtext), "Sito: Il sito"},
        {"website address", {}, "website", F(&PdvInfoBox::externalUrl), "https://example.com/store"},
        {"website without a comma", {{15, "Il sito"}}, "website", F(&PdvInfoBox::externalUrl), ""},
        {"website from a comma: its address shown", {{15, ",https://example.com/s"}}, "website", F(&PdvInfoBox::introtext),
         "Sito: https://example.com/s"},
        {"website from a comma: and opened", {{15, ",https://example.com/s"}}, "website", F(&PdvInfoBox::externalUrl),
         "https://example.com/s"},
        {"website parts after the second", {{15, "A,https://a.example/,https://b.example/"}}, "website",
         F(&PdvInfoBox::externalUrl), "https://a.example/"},
        {"website of another scheme", {{15, "Clic,javascript:alert(1)"}}, "website", F(&PdvInfoBox::externalUrl), ""},
        {"website that is a number", {{15, "Chiama,tel:051123"}}, "website", F(&PdvInfoBox::externalUrl), ""},
        {"e-mail", {}, "email", F(&PdvInfoBox::externalUrl), "mailto:store@example.com"},
        {"e-mail text", {}, "email", F(&PdvInfoBox::introtext), "E-mail: store@example.com"},
        {"e-mail adding recipients", {{16, "store@example.com?bcc=all@evil.example"}}, "email", F(&PdvInfoBox::externalUrl), ""},
        {"two e-mails", {{16, "a@example.com,b@example.com"}}, "email", F(&PdvInfoBox::externalUrl), ""},
        {"e-mail shown as sent", {{16, "a@example.com,b@example.com"}}, "email", F(&PdvInfoBox::introtext),
         "E-mail: a@example.com,b@example.com"},
        {"continuous hours", {}, "open_time", F(&PdvInfoBox::introtext), "Orari: Lun-Sab 8:30-20:00 continuato"},
        {"hours with a break", {{18, "0"}}, "open_time", F(&PdvInfoBox::introtext), "Orari: Lun-Sab 8:30-20:00"},
        {"Sunday with a note", {}, "open_time", F(&PdvInfoBox::detailsText), "Aperto la domenica (9:00-13:00)"},
        {"Sunday without a note", {{20, ""}}, "open_time", F(&PdvInfoBox::detailsText), "Aperto la domenica"},
        {"closed on Sunday", {{19, "0"}}, "open_time", F(&PdvInfoBox::detailsText), "Chiuso la domenica"},
        {"opening times are not tapped", {}, "open_time", F(&PdvInfoBox::externalUrl), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance is given in every row, so the distance box exists even where the location
        // field is emptied; those rows check that it then has no address and no second line.
        const auto boxes = PdvInfoBoxes::make(*t.app, StorePageApp::fieldsWith(c.changes), "1,2 km");
        const PdvInfoBox* box = boxNamed(boxes, c.box);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->*c.field, QString::fromUtf8(c.expected));
        // An empty address is a valid outcome and means there is nothing to open. An address that
        // is present must also pass the opener's own check, otherwise the box would offer a tap
        // that the opener refuses.
        if (!box->externalUrl.isEmpty()) {
            EXPECT_TRUE(UrlOpener::allowed(box->externalUrl));
        }
    }

    // Without a map address there is no link; a configuration without its "yes" values
    // counts no store as continuous or open on Sunday.
    t.params(R"({"pos_map_url": "", "pos_continous_time_ef_yes": "", "pos_open_sunday_ef_yes": ""})");
    // Fields 18 and 19 are emptied to match the "yes" values just emptied in the configuration. A
    // plain comparison would find "" equal to "" and call the store continuous and open on Sunday;
    // the expectations below rule that out.
    const auto boxes = PdvInfoBoxes::make(*t.app, StorePageApp::fieldsWith({{18, ""}, {19, ""}}), "1,2 km");
    EXPECT_EQ(boxNamed(boxes, "distance")->externalUrl, "");
    EXPECT_EQ(boxNamed(boxes, "open_time")->introtext, "Orari: Lun-Sab 8:30-20:00");
    EXPECT_EQ(boxNamed(boxes, "open_time")->detailsText, "Chiuso la domenica");
}

// Needs no fixture, as it calls static functions that work on their arguments alone.
TEST(StoreDirections, ValuesStayInsideTheirQueryValues)
{
    // The pattern uses the first placeholder twice, so a replacement that stops after the first
    // hit fails. The values carry characters that have a meaning in an address: left as they are,
    // "&key=x" would become a parameter of its own and "#frag" would cut off everything after it.
    const QString url = PdvInfoBoxes::directionsUrl("https://maps.example.com/?q=[[[arg1]]]&p=[[[arg2]]]&again=[[[arg1]]]",
                                                    "44.5,11.3&key=x#frag", "a b/../c?d=+1");
    EXPECT_EQ(url, "https://maps.example.com/?q=44.5%2C11.3%26key%3Dx%23frag&p=a%20b%2F..%2Fc%3Fd%3D%2B1"
                   "&again=44.5%2C11.3%26key%3Dx%23frag");
    // Reads the finished address back the way a receiver would. The host must be unchanged, there
    // must be no fragment, and just the three parameters of the pattern (q, p and again) may be
    // found.
    const QUrl parsed(url);
    EXPECT_EQ(parsed.host(), "maps.example.com");
    EXPECT_FALSE(parsed.hasFragment());
    EXPECT_EQ(QUrlQuery(parsed).queryItems().size(), 3);
    // Decoding has to give back the original value in full, which shows that the special
    // characters were encoded and not dropped.
    EXPECT_EQ(QUrlQuery(parsed).queryItemValue("q", QUrl::FullyDecoded), "44.5,11.3&key=x#frag");

    EXPECT_EQ(PdvInfoBoxes::mailUrl("negozio.rizzoli@selvor.example"), "mailto:negozio.rizzoli@selvor.example");
    // These are refused as a whole, with an empty result, and not trimmed to a usable part: no
    // text, no @, a domain without a dot, characters that would start or add mail parameters, a
    // space, and a line break that would begin another mail header.
    for (const char* bad : {"", "nobody", "a@b", "a@b.it?subject=x", "a@b.it&attach=/etc/passwd", "a b@c.it", "a@b.it\nBcc: c@d.it"})
        EXPECT_EQ(PdvInfoBoxes::mailUrl(bad), "") << bad;
}

TEST_F(StorePageTest, EveryBlockInItsPlace)
{
    // The answer has to be in place before the page is opened, because opening the store is what
    // asks for it.
    t.answerItem("8001", StorePageApp::store());
    const auto page = t.openStore("8001");
    ASSERT_TRUE(page);
    // The whole column from top to bottom, grown in the next lines. Headers are listed with their
    // title, so "header:" further down is a header whose title is empty.
    QStringList expected{"picture", "openMC", "mainLogoContainer", "DateTF", "TitleTF", "SubtitleTF", "AnnounceTF",
                         "subLogoContainer", "subLogoTF", "header:Guarda il video"};
    expected << "address_box" << "distance_box" << "surface_box" << "numbers_box" << "website_box" << "email_box"
             << "open_time_box";
    expected << "header:Correlati" << "news_ItemListRow" << "IntrotextTF" << "FulltextTF" << "header:Reparti"
             << "departmentsContainer" << "servicesContainer" << "header:";
    // One row for each of the 22 fields. Those that already fed a box or a grid are repeated here,
    // so a field added to the test store lengthens this list whatever else it does.
    for (int i = 0; i < 22; ++i)
        expected << "extrafield_row"; // the store's own values too
    expected << "header:Allegati" << "attachment_row" << "header:Galleria" << "galleryContainer" << "closingDivider";
    EXPECT_EQ(ItemApp::stacked(*page), expected);
    EXPECT_EQ(page->deferredPasses(), 1);

    // The boxes stand one under the other right under the video link.
    ASSERT_EQ(page->boxes().size(), 7u);
    // The page has several headers, so the one for the video is found by its title; the boxes are
    // measured from its lower edge.
    std::shared_ptr<item_block_header> video;
    for (const NodePtr& c : page->children())
        if (const auto h = std::dynamic_pointer_cast<item_block_header>(c); h && h->title == "Guarda il video")
            video = h;
    ASSERT_TRUE(video);
    double y = bottomOf(video);
    for (const auto& box : page->boxes()) {
        EXPECT_DOUBLE_EQ(box.view->y(), y) << box.spec.name.toStdString();
        EXPECT_DOUBLE_EQ(box.view->x(), 0);
        // The boxes are 64 high and follow without a gap, so the seventh starts 6 * 64 = 384 below
        // the video header.
        y += 64;
    }
    EXPECT_EQ(page->boxes()[2].view->introtext, "Superficie: 450 mq");
    // The background ends exactly where the closing divider begins: nextY is the end of the
    // content, and the divider placed there does not move it on.
    EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());
    EXPECT_DOUBLE_EQ(page->child("closingDivider")->y(), page->nextY());

    // The related row is the record's, not the answer's two.
    std::vector<std::shared_ptr<FakeItemRow>> related;
    for (const NodePtr& c : page->children())
        if (const auto r = std::dynamic_pointer_cast<FakeItemRow>(c))
            related.push_back(r);
    ASSERT_EQ(related.size(), 1u);
    EXPECT_EQ(related.front()->id, "8002");

    // A tap on the directions opens the map through the URL opener; the numbers take no tap.
    t.fakes.urls->clear();
    // The indexes follow the box order given above: 1 is the distance with its directions, 3 the
    // numbers. A box that takes no tap has no button child at all.
    t.tap(page->boxes()[1].view->child("CTA_button"));
    EXPECT_FALSE(page->boxes()[3].view->child("CTA_button"));
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("https://maps.example.com/?daddr=44.49%2C11.34&place=ChIJ123"));
    EXPECT_TRUE(requested(t, "images/icons/pdv_item_icon_opentime.png"));
    close();

    // The introduction goes in as the record has it: a line break of its source stays
    // (a word break), not joined away.
    QJsonObject answer = StorePageApp::store();
    // toObject() returns a copy. The changed object must be put back into the answer before
    // answerItem(), or the page would get the old introduction.
    QJsonObject c = answer["content_params"].toObject();
    c["introtext"] = "<p>Via\nRizzoli</p>";
    answer["content_params"] = c;
    t.answerItem("8001", answer);
    const auto again = t.openStore("8001");
    EXPECT_EQ(ItemLayout::field(*again, "IntrotextTF")->htmlText(), "<p>Via\nRizzoli</p>");
    EXPECT_EQ(ItemLayout::field(*again, "IntrotextTF")->text(), "Via Rizzoli");
}

TEST_F(StorePageTest, HeadFromThePicture)
{
    // The indent and the stage width on which the numbers below rest. The picture is 220 high at
    // this width, so 220 stands for its lower edge throughout the test.
    const double p = 10, W = 400;
    t.answerItem("8001", StorePageApp::store());
    auto page = t.openStore("8001");
    EXPECT_TRUE(requested(t, "images/icons/pdv_item_open_state_1.png")) << "the code stored under pos_open_ef";
    EXPECT_DOUBLE_EQ(page->child("openMC")->x(), 0);
    EXPECT_DOUBLE_EQ(page->child("openMC")->y(), 0);
    const NodePtr logo = page->child("mainLogoContainer");
    EXPECT_DOUBLE_EQ(logo->y(), 220 - logo->height() / 2) << "across the picture's edge";
    EXPECT_DOUBLE_EQ(logo->x(), (W - logo->width()) / 2);
    // A higher child index is drawn later. Were the logo below the picture box in this order, the
    // picture would cover its upper half.
    EXPECT_GT(page->childIndex(logo.get()), page->childIndex(page->child("imgContainerBox").get()));
    EXPECT_DOUBLE_EQ(page->child("DateTF")->y(), 220 + logo->height() / 2 + p);
    EXPECT_TRUE(requested(t, "images/logo/main.png"));
    // The icons from the right edge at the picture's foot: attachments, video, gallery.
    EXPECT_DOUBLE_EQ(page->child("attachmentsIcon")->x(), W - 40);
    // The icons are 40 wide and stand edge to edge, so from the right they start at 360, 320 and
    // 280. Their top at 220 - 40 = 180 puts their lower edge on the picture's.
    EXPECT_DOUBLE_EQ(page->child("videoIcon")->x(), W - 80);
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->x(), W - 120);
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->y(), 220 - 40);
    EXPECT_DOUBLE_EQ(page->child("featuredIcon")->x(), W - 40);
    EXPECT_DOUBLE_EQ(page->child("favoriteMC")->x(), W - 80) << "beside the featured icon";
    EXPECT_DOUBLE_EQ(page->child("favoriteMC")->y(), page->child("featuredIcon")->y());
    // The note under the secondary logo, the announcement above.
    EXPECT_DOUBLE_EQ(page->child("subLogoContainer")->y(), bottomOf(page->child("AnnounceTF")) + p);
    EXPECT_DOUBLE_EQ(page->child("subLogoTF")->y(), bottomOf(page->child("subLogoContainer")));
    EXPECT_NEAR(page->child("TitleTF")->boundsIn(page.get()).center().x(), W / 2, 0.5);
    close();

    // No picture of its own but a default one: shown, and the main logo with it; only the
    // gallery icon due, at the attachments icon's place.
    QJsonObject answer = StorePageApp::store();
    // Works on a copy again, written back below. It empties the picture and the attachments and
    // removes the video key, which leaves the gallery as the one icon due.
    QJsonObject c = answer["content_params"].toObject();
    c["image"] = "";
    c["attachments"] = QJsonArray();
    c.remove("video");
    answer["content_params"] = c;
    t.answerItem("8001", answer);
    page = t.openStore("8001", R"({"item_use_default_image": "1", "item_default_image": "images/stores/default.png"})");
    EXPECT_TRUE(page->pictureShown());
    EXPECT_TRUE(requested(t, "images/stores/default.png"));
    EXPECT_TRUE(page->child("mainLogoContainer"));
    // The strip closes up when icons are missing: the gallery moves from 280 to 360 and leaves no
    // holes for the other two.
    EXPECT_DOUBLE_EQ(page->child("galleryIcon")->x(), W - 40);
    EXPECT_FALSE(page->child("videoIcon"));
    close();

    // No picture block and no date: the title drops below the icons; the subtitle goes
    // with the title's flag; a note without its logo is not shown.
    answer = StorePageApp::store("8001", StorePageApp::fieldsWith({{4, ""}}));
    // The store was just rebuilt with field 4 empty, which removes the secondary logo and, with
    // it, the note that would stand under it. Emptying the creation date removes the date line, so
    // the title is the first text.
    c = answer["content_params"].toObject();
    c["created"] = "";
    answer["content_params"] = c;
    t.answerItem("8001", answer);
    page = t.openStore("8001", R"({"item_show_image": "0"})");
    EXPECT_FALSE(page->child("imgContainerBox"));
    const NodePtr logo2 = page->child("mainLogoContainer");
    ASSERT_TRUE(logo2) << "the record has a picture";
    EXPECT_DOUBLE_EQ(logo2->y(), 0) << "heads the page without an edge to sit on";
    // The indents cancel out: 10 + 10 + 40 - 20 leaves 40, so the title starts one icon height
    // under the logo.
    EXPECT_DOUBLE_EQ(page->child("TitleTF")->y(), logo2->height() + p + p + 40 - 2 * p);
    EXPECT_FALSE(page->child("subLogoContainer"));
    EXPECT_FALSE(page->child("subLogoTF"));
    close();
    page = t.openStore("8001", R"({"item_show_title": "0"})");
    EXPECT_FALSE(page->child("TitleTF"));
    EXPECT_FALSE(page->child("SubtitleTF"));
}

TEST_F(StorePageTest, GridsOfDepartmentsAndServices)
{
    const double p = 10;
    const double cell = 133; // floor(400 / 3)
    t.answerItem("8001", StorePageApp::store("8001", StorePageApp::fieldsWith({{21, "01,02, 02,../x,05"}})));
    auto page = t.openStore("8001");
    const NodePtr dep = page->child("departmentsContainer");
    const NodePtr serv = page->child("servicesContainer");
    ASSERT_TRUE(dep && serv);
    ASSERT_EQ(dep->numChildren(), 5);
    std::vector<std::shared_ptr<gridExtraField>> cells;
    for (const NodePtr& n : dep->children())
        cells.push_back(std::dynamic_pointer_cast<gridExtraField>(n));
    // Cells fill row by row from index 0. With three columns index 4 is in column 4 % 3 = 1 and
    // row 4 / 3 = 1, so both coordinates are 133; index 2 closes the first row at 266.
    EXPECT_DOUBLE_EQ(cells[4]->x(), cell);
    EXPECT_DOUBLE_EQ(cells[4]->y(), cell);
    EXPECT_DOUBLE_EQ(cells[2]->x(), 2 * cell);
    EXPECT_DOUBLE_EQ(cells[0]->width(), cell);
    EXPECT_EQ(cells[0]->title, "Carni") << "a later pair wins";
    EXPECT_EQ(cells[1]->title, "Pescheria");
    EXPECT_EQ(cells[2]->title, "") << "\" 02\" is not \"02\"";
    // The code becomes one part of a path, so it is percent-encoded: the space turns into %20, and
    // the slash of "../x" into %2F, which keeps it from naming another folder.
    EXPECT_EQ(cells[2]->icon, "images/departments/%2002.png");
    EXPECT_EQ(cells[3]->icon, "images/departments/..%2Fx.png") << "stays in its folder";
    EXPECT_EQ(cells[0]->default_icon, "images/departments/default.png");
    EXPECT_DOUBLE_EQ(serv->y(), dep->y() + 2 * cell + p) << "two rows, then p";
    EXPECT_EQ(serv->numChildren(), 2) << "the services have no title, so no header";
    close();

    // Columns that are no count give one column; an empty value gives no grid, no header.
    t.params(R"({"pos_grid_col_p": "0"})");
    // Cleared so that the message looked for below comes from this opening and not from the page
    // before it.
    t.fakes.toasts->clear();
    t.answerItem("8001", StorePageApp::store("8001", StorePageApp::fieldsWith({{22, ""}})));
    page = t.openStore("8001");
    EXPECT_EQ(page->gridColumns(), 1);
    const NodePtr dep1 = page->child("departmentsContainer");
    ASSERT_EQ(dep1->numChildren(), 5);
    // A single column makes the cells as wide as the stage, 400, and they are square, so the fifth
    // starts at 4 * 400 = 1600.
    EXPECT_DOUBLE_EQ(dep1->children().back()->y(), 4 * 400);
    EXPECT_FALSE(page->child("servicesContainer"));
    EXPECT_TRUE(t.debugText().contains("pos_grid_col_p \"0\" is not a column count")) << t.debugText().toStdString();
    close();

    // On a tablet, the tablet's columns.
    StorePageApp tab(ScreenApp::device("ios-tablet"));
    // A separate app with its own fakes: the answer given to the phone's app is unknown to it and
    // has to be set again.
    tab.answerItem("8001", StorePageApp::store());
    const auto tpage = tab.openStore("8001");
    ASSERT_TRUE(tpage);
    EXPECT_EQ(tpage->gridColumns(), 5);
    EXPECT_DOUBLE_EQ(tpage->child("departmentsContainer")->children().back()->x(), 4 * 140);
}

TEST_F(StorePageTest, SecondPassRunsOnce)
{
    t.answerItem("8001", StorePageApp::store());
    const auto page = t.openStore("8001");
    ASSERT_EQ(page->deferredPasses(), 1);
    // The end of the content, the number of children and the place of the first box are noted
    // before the event is repeated. A second run would insert the boxes again and show up in at
    // least one of them.
    const double bottom = page->nextY();
    const int parts = page->numChildren();
    const double firstBox = page->boxes().front().view->y();
    Event again(varH_extrafield_row::BoxCompleted);
    page->dispatch(again);
    // Gives a wrongly started pass the time to run; without the wait the checks below could pass
    // before it had done anything.
    t.settle(100);
    EXPECT_EQ(page->deferredPasses(), 1);
    EXPECT_DOUBLE_EQ(page->nextY(), bottom);
    EXPECT_EQ(page->numChildren(), parts);
    EXPECT_DOUBLE_EQ(page->boxes().front().view->y(), firstBox);
}

// Answers of the wrong shapes leave their blocks out with a debug message and the page
// still completes: extra fields as a record (found by key only), related as a text, no
// fields at all.
TEST_F(StorePageTest, BadAnswersLeaveTheirBlocksOut)
{
    // The same fields as in the normal answer, but as an object with the ids as keys instead of an
    // array. Looking a field up by id can still work on it, going through a list cannot.
    QJsonObject fieldsByKey;
    for (const QJsonValue& v : StorePageApp::allFields())
        fieldsByKey.insert(v["id"].toString(), v);
    struct Case {
        const char* name;
        QJsonValue extraFields;
        QJsonValue related;
        int boxes;
        bool byKey; // the open state and the grids, found by key
    };
    // One box remains in each case: the address, which is made even without values. The record
    // form still gives the open state and the departments, because those are looked up by key,
    // while the other boxes are missing as with no fields at all.
    const std::vector<Case> cases = {
        {"extra fields as a record", fieldsByKey, "8002", 1, true},
        {"no extra fields", QJsonValue(), QJsonArray(), 1, false},
        {"extra fields of no shape", 7, QJsonValue::Null, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.fakes.toasts->clear();
        // The log still holds the requests of the cases before. Without this mark the open-state
        // icon asked for in the first case would satisfy the check in the next two.
        const qsizetype from = t.fakes.images->requests().size();
        QJsonObject answer = StorePageApp::store();
        QJsonObject r = answer["content_params"].toObject();
        r["extra_fields"] = c.extraFields;
        r["related"] = c.related;
        // The distance box depends on this text and not on the extra fields, so it is emptied to
        // make the box count speak for the fields alone.
        r["distance"] = "";
        answer["content_params"] = r;
        t.answerItem("8001", answer);
        const auto page = t.openStore("8001");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->deferredPasses(), 1);
        EXPECT_EQ(int(page->boxes().size()), c.boxes);
        EXPECT_EQ(requested(t, "images/icons/pdv_item_open_state_1.png", from), c.byKey);
        EXPECT_EQ(bool(page->child("departmentsContainer")), c.byKey);
        EXPECT_TRUE(t.debugText().contains("left out")) << t.debugText().toStdString();
        EXPECT_DOUBLE_EQ(page->child("rowBkg")->height(), page->nextY());
        for (const NodePtr& n : page->children())
            EXPECT_FALSE(std::dynamic_pointer_cast<FakeItemRow>(n)) << "no related rows";
        close();
    }
}

TEST_F(StorePageTest, ShareAndFavouriteThroughTheHeaderControls)
{
    // The lambda returns nothing because ASSERT_TRUE may be used only in void functions. A failed
    // assertion leaves the lambda but not the test, so the checks after it still run.
    const auto click = [this](const char* path) {
        const NodePtr n = t.screens->current()->headerBar->find(path);
        ASSERT_TRUE(n) << path;
        Event e(PointerEvents::Click);
        n->dispatchBubbling(e);
    };
    // Stands for the list row that opened the page. It is handed over as the caller so that the
    // test can see the page pass a change of the favourite back to it.
    auto row = std::make_shared<FakeItemRow>();
    t.answerItem("8001", StorePageApp::store());
    auto page = t.openStore("8001", "{}", row);
    // The header titles are set before the click because they are stored with the favourite,
    // joined by "||".
    std::dynamic_pointer_cast<SubMenuBar>(t.screens->current()->headerBar)->setTitles("Selvor Rizzoli", "Negozi");
    const auto icon = std::dynamic_pointer_cast<TwoStateView>(t.screens->current()->headerBar->find("subMenu.iconFav"));
    const auto mark = std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"));
    ASSERT_TRUE(icon && mark);
    EXPECT_TRUE(icon->visible());
    EXPECT_EQ(mark->state(), 1);
    click("subMenu.favBtn");
    // The key is the view, an underscore and the id. State 1 means not kept and 2 kept, and one
    // click has to bring the header icon, the page's mark and the calling row to the same state.
    const QJsonObject stored = t.defaults->activeFavorites.value("item_8001").toObject();
    EXPECT_EQ(stored.value("fav_title"), "Pasta fresca");
    EXPECT_EQ(stored.value("fav_target_hb_title"), "Selvor Rizzoli||Negozi");
    EXPECT_EQ(icon->state(), 2);
    EXPECT_EQ(mark->state(), 2);
    EXPECT_EQ(row->mark()->state(), 2);
    // The same button works both ways: the second click takes the entry out of the stored
    // favourites and returns the three marks to state 1.
    click("subMenu.favBtn");
    EXPECT_FALSE(t.defaults->activeFavorites.contains("item_8001"));
    EXPECT_EQ(icon->state(), 1);
    EXPECT_EQ(mark->state(), 1);
    EXPECT_EQ(row->mark()->state(), 1);
    EXPECT_FALSE(page->isFavorite());

    click("subMenu.shareBtn");
    ASSERT_EQ(t.fakes.share->shared().size(), 1);
    EXPECT_EQ(t.fakes.share->shared().front().message, "Guarda 'Pasta fresca' su Selvor");
    EXPECT_EQ(t.fakes.share->shared().front().address, kRoot + "index.php/item/101");
    close();

    // Stored already, but the preset offers no favourites: the entry stays hidden.
    t.datas->addToFavorite("x", "", "", "", "item", "8001");
    // The favourite is stored before the page opens, so a state read from the storage alone would
    // be 2. With the preset's flag at 0 the mark must stay at 1 and the header entry hidden.
    page = t.openStore("8001", R"({"can_be_favorite": "0"})");
    EXPECT_FALSE(t.screens->current()->headerBar->find("subMenu.iconFav")->visible());
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(page->child("favoriteMC"))->state(), 1);
}

} // namespace

/*
 * Checks the user data service through its effects: favourites with their list animations, read
 * and unread notifications, header badges, tutorials, the user's stored fields, consent and sound.
 * Calls on the service change maps and flags that Defaults keeps in memory and write them to the
 * store, so several tests look at both sides. Requests and tweens run on the fixture's manual
 * clock: nothing is answered and nothing moves until advance() is called. The helpers build small
 * display trees by hand, whose node names have to match the paths that the service looks up.
 */
#include "AppFixture.h"

#include "Startup/Stats.h"
#include "display/Fonts.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

namespace {

using namespace StoreKeys;

// Adds a favourite of the view item with all but one of its fields filled. The view and the id
// make its key, so id 12 is stored under item_12, and the last argument ends up in
// fav_target_hb_title.
void addItem(Datas& datas, const QString& id, const QString& title)
{
    datas.addToFavorite(title, QStringLiteral("sub"), QStringLiteral("Promo > Frutta"), QStringLiteral("images/a.png"),
                        QStringLiteral("item"), id, QString(), QStringLiteral("11"), title + QStringLiteral("||sub"));
}

// One view and id make one favourite: adding it again, or removing what is absent, changes nothing
// but still gives a toast.
TEST(DatasFavorites, AddPresentRemoveWithTheirToastsAndTheStore)
{
    AppFixture fx;
    fx.defaults->messageEnabled = false; // these toasts show anyway
    const int savesBefore = fx.fake.store->saves();
    addItem(*fx.datas, QStringLiteral("12"), QStringLiteral("Mele"));
    // The title given here matches nothing stored: the view and the id alone decide, which is also
    // why the same id under itemlist is not found.
    EXPECT_TRUE(fx.datas->checkIfFavorite(QStringLiteral("item"), QStringLiteral("12"), QStringLiteral("whatever")));
    EXPECT_FALSE(fx.datas->checkIfFavorite(QStringLiteral("itemlist"), QStringLiteral("12")));
    EXPECT_GT(fx.fake.store->saves(), savesBefore);
    const QJsonObject stored = fx.storedMap(ACTIVE_FAVORITES).value(QStringLiteral("item_12")).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("fav_title")).toString(), QStringLiteral("Mele"));
    EXPECT_EQ(stored.value(QStringLiteral("fav_targetView")).toString(), QStringLiteral("item"));
    EXPECT_EQ(stored.value(QStringLiteral("fav_target_hb_title")).toString(), QStringLiteral("Mele||sub"));
    EXPECT_EQ(stored.size(), 10); // the nine fields and its place in the order of adding

    // Same view and id, another title: one favourite, the first record kept.
    addItem(*fx.datas, QStringLiteral("12"), QStringLiteral("Pere"));
    // The second add is refused as already present, so Pere does not replace Mele.
    EXPECT_EQ(fx.defaults->activeFavorites.size(), 1);
    EXPECT_EQ(fx.storedMap(ACTIVE_FAVORITES).value(QStringLiteral("item_12")).toObject().value(QStringLiteral("fav_title")),
              QStringLiteral("Mele"));

    fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("12"));
    EXPECT_FALSE(fx.datas->checkIfFavorite(QStringLiteral("item"), QStringLiteral("12")));
    EXPECT_TRUE(fx.storedMap(ACTIVE_FAVORITES).isEmpty());
    // Removing what isn't stored still confirms and changes nothing.
    fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("99"));

    // Four toasts for the four calls: add, add again, remove, and remove what is absent.
    EXPECT_EQ(fx.toasts(), (QStringList{"Aggiunto ai preferiti", "Già nei preferiti", "Rimosso dai preferiti",
                                        "Rimosso dai preferiti"}));
    for (const auto& t : fx.fake.toasts->toasts())
        EXPECT_EQ(t.duration, 3);
}

// Uses a real settings file in a temporary folder. fake.store is null in this mode, so the checks
// go through the services and storedMap() can't be used.
TEST(DatasFavorites, FavouritesAndSettingsSurviveARestartOnTheSameDataFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner block ends this app before the second one opens the same folder, as a restart
        // would.
        AppFixture fx({}, {}, dir.path());
        EXPECT_TRUE(fx.defaults->firstLaunch);
        addItem(*fx.datas, QStringLiteral("12"), QStringLiteral("Mele"));
        fx.datas->addToFavorite(QStringLiteral("Frutta"), {}, {}, {}, QStringLiteral("itemlist"), QStringLiteral("4"));
        fx.datas->lockTutorial(QStringLiteral("7"));
        fx.datas->updateNotifications(QStringLiteral("101"));
        fx.defaults->storeSwitch(Defaults::Switch::Audio, false);
    }
    AppFixture again({}, {}, dir.path());
    EXPECT_FALSE(again.defaults->firstLaunch);
    EXPECT_TRUE(again.datas->checkIfFavorite(QStringLiteral("item"), QStringLiteral("12")));
    EXPECT_TRUE(again.datas->checkIfFavorite(QStringLiteral("itemlist"), QStringLiteral("4")));
    EXPECT_EQ(again.defaults->activeFavorites.value(QStringLiteral("item_12")).toObject().value(QStringLiteral("fav_title")),
              QStringLiteral("Mele"));
    EXPECT_TRUE(again.datas->tutorialLocked(QStringLiteral("7")));
    EXPECT_TRUE(again.defaults->readNotifications.contains(QStringLiteral("101")));
    EXPECT_FALSE(again.defaults->audioEnabled);
}

// Stores the items 1 to 4 and the lists 5 and 6, then names three of them as outdated together
// with two ids that are not stored.
TEST(DatasFavorites, RefreshDropsOutdatedIdsSavesOnceAndAnnouncesIt)
{
    AppFixture fx;
    for (const char* id : {"1", "2", "3", "4"})
        addItem(*fx.datas, QString::fromLatin1(id), QStringLiteral("x"));
    for (const char* id : {"5", "6"})
        fx.datas->addToFavorite(QStringLiteral("c"), {}, {}, {}, QStringLiteral("itemlist"), QString::fromLatin1(id));
    int events = 0;
    fx.stage->addListener(Datas::FavoritesRefreshed, [&](Event&) { ++events; });

    const int saves = fx.fake.store->saves();
    // Ids come as numbers or texts; one of each list isn't stored.
    fx.datas->refreshFavorites(QJsonArray{5, QStringLiteral("77")}, QJsonArray{1, QStringLiteral("3"), 88});
    // Three favourites went with one save and one event; the unknown 77 and 88 have no effect.
    EXPECT_EQ(fx.fake.store->saves() - saves, 1);
    EXPECT_EQ(events, 1);
    // The first array holds itemlist ids and the second item ids: 5 goes from the lists, 1 and 3
    // from the items, which leaves these three.
    EXPECT_EQ(fx.defaults->activeFavorites.keys(), (QStringList{"item_2", "item_4", "itemlist_6"}));
    EXPECT_EQ(fx.storedMap(ACTIVE_FAVORITES).keys(), fx.defaults->activeFavorites.keys());

    // Empty lists still save and raise the event, so a listener hears of a refresh that dropped
    // nothing.
    fx.datas->refreshFavorites({}, {});
    EXPECT_EQ(fx.fake.store->saves() - saves, 2);
    EXPECT_EQ(events, 2);
}

// A list of n rows set one below another from y 0. It keeps its own pointers to the rows, so a row
// stays alive after the service has taken it out of the container and can still be inspected.
struct RowList {
    NodePtr container = Node::create(QStringLiteral("contentContainer"));
    std::vector<NodePtr> rows;
    explicit RowList(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto row = Node::create(QStringLiteral("fav-%1").arg(i));
            // Gives the row a real size, 400 by 100: the distances the animation tests expect it
            // to slide and the rows below to move up.
            row->graphics().beginFill(Qt::white);
            row->graphics().drawRect(0, 0, 400, 100);
            row->setY(100.0 * i);
            container->addChild(row);
            rows.push_back(row);
        }
    }
};

// Follows the animation by time: the row slides left and fades, leaves the container, and then the
// rows below close the gap. The favourite itself is gone at once, before anything moves.
TEST(DatasFavorites, RemovedRowSlidesOutThenTheRowsBelowMoveUpTogether)
{
    AppFixture fx;
    addItem(*fx.datas, QStringLiteral("1"), QStringLiteral("a"));
    RowList list(3);
    fx.fake.toasts->clear();
    fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("1"), list.rows[0]);
    EXPECT_TRUE(fx.toasts().isEmpty()); // the row itself shows the removal
    EXPECT_FALSE(fx.datas->checkIfFavorite(QStringLiteral("item"), QStringLiteral("1")));

    // At 250 ms the row is still on its way and still in the container, so there is no gap to
    // close yet.
    fx.advance(250);
    EXPECT_LT(list.rows[0]->x(), 0);
    EXPECT_GT(list.rows[0]->alpha(), 0);
    EXPECT_EQ(list.container->numChildren(), 3);
    fx.advance(300);
    EXPECT_DOUBLE_EQ(list.rows[0]->x(), -400);
    EXPECT_DOUBLE_EQ(list.rows[0]->alpha(), 0);
    EXPECT_EQ(list.container->numChildren(), 2);
    EXPECT_EQ(list.rows[0]->parent(), nullptr);
    fx.advance(250);
    // At 800 ms the move up is under way; by 1100 ms the two rows stand at 0 and 100, one slot
    // higher than at the start.
    EXPECT_LT(list.rows[1]->y(), 100);
    EXPECT_DOUBLE_EQ(list.rows[1]->y() + 100, list.rows[2]->y()); // together
    fx.advance(300);
    EXPECT_DOUBLE_EQ(list.rows[1]->y(), 0);
    EXPECT_DOUBLE_EQ(list.rows[2]->y(), 100);
}

// A removal can start while an earlier one is still running; the rows must end in whole slots, not
// where an interrupted move left them.
TEST(DatasFavorites, RemovalsInQuickSuccessionLeaveTheRowsInTheirSlots)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, qint64>> removals; // row, ms after the one before
        std::vector<double> restY;                    // of the rows still in the list, top to bottom
    };
    // The four rows start at 0, 100, 200 and 300. Two removals leave two rows, at 0 and 100. The
    // same row pressed twice is one removal, which leaves three rows at 0, 100 and 200, moved up
    // by one slot and not by two.
    const std::vector<Case> cases = {
        // The second row slides out while the first is still sliding: when it is gone
        // the rows below are half way up from the first removal.
        {"second pressed while the first slides", {{0, 0}, {1, 200}}, {0, 100}},
        {"second pressed while the rows move up", {{0, 0}, {2, 700}}, {0, 100}},
        {"one row pressed twice", {{0, 0}, {0, 200}}, {0, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture fx;
        RowList list(4);
        std::vector<NodePtr> rows = list.rows;
        for (const auto& [row, after] : c.removals) {
            fx.advance(after);
            // The calls name one and the same item, which isn't even stored: the animation depends
            // on the row passed in, not on the favourite.
            fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("1"), rows[std::size_t(row)]);
        }
        // Leaves time for both animations to finish, so that the resting places are compared.
        fx.advance(2500);
        std::vector<double> ys;
        for (const NodePtr& n : list.container->children())
            ys.push_back(n->y());
        // Compares the number of rows as well as their exact places: a row resting a fraction off
        // its slot fails.
        EXPECT_EQ(ys, c.restY);
    }
}

// The map's own order is by key and would give item_12, item_30, itemlist_4, screen_9, so the
// order of adding has to come from the records themselves.
TEST(DatasFavorites, ListedInTheOrderTheyWereAdded)
{
    AppFixture fx;
    // One stored before the order was kept: it comes first.
    fx.defaults->activeFavorites.insert(QStringLiteral("screen_9"), QJsonObject{{QStringLiteral("fav_title"), "old"}});
    fx.datas->addToFavorite(QStringLiteral("Frutta"), {}, {}, {}, QStringLiteral("itemlist"), QStringLiteral("4"));
    addItem(*fx.datas, QStringLiteral("30"), QStringLiteral("Mele"));
    addItem(*fx.datas, QStringLiteral("12"), QStringLiteral("Pere"));
    // Removed and added again, list 4 counts as new and moves to the end.
    fx.datas->removeFromFavorite(QStringLiteral("itemlist"), QStringLiteral("4"));
    fx.datas->addToFavorite(QStringLiteral("Frutta"), {}, {}, {}, QStringLiteral("itemlist"), QStringLiteral("4"));
    QStringList keys;
    for (const auto& [key, record] : fx.datas->favoritesInOrder())
        keys << key;
    EXPECT_EQ(keys, (QStringList{"screen_9", "item_30", "item_12", "itemlist_4"}));
}

// The tweens have to cope with nodes that vanish under them, both while a row slides out and while
// the rows below move up.
TEST(DatasFavorites, RowsThatAreGoneMidAnimationAreSkipped)
{
    AppFixture fx;
    {
        // The list is rebuilt: the row left its container while sliding out.
        RowList list(2);
        fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("1"), list.rows[0]);
        fx.advance(200);
        // The slide is still running at 200 ms. With the row already out of the container there is
        // no gap left to close, so the other row stays at 100.
        list.container->removeChild(list.rows[0]);
        fx.advance(400);
        EXPECT_DOUBLE_EQ(list.rows[1]->y(), 100);
    }
    {
        // The whole screen is gone: rows and container destroyed.
        auto list = std::make_unique<RowList>(2);
        fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("1"), list->rows[0]);
        fx.advance(200);
        list.reset();
        // Nothing is left to compare: the clock runs past both phases, and the tweens must not
        // touch the destroyed nodes.
        fx.advance(1200);
    }
    {
        // The row below goes while it moves up.
        RowList list(3);
        fx.datas->removeFromFavorite(QStringLiteral("item"), QStringLiteral("1"), list.rows[0]);
        fx.advance(700);
        // Watches the row without keeping it alive.
        std::weak_ptr<Node> second = list.rows[1];
        list.container->removeChild(list.rows[1]);
        list.rows[1].reset();
        // The container and the list have both let go of the row, so this shows that the running
        // move holds no owning pointer to it.
        EXPECT_TRUE(second.expired());
        fx.advance(500);
        // The remaining row still finishes its way from 200 to 100.
        EXPECT_DOUBLE_EQ(list.rows[2]->y(), 100);
    }
}

// unreadCount() also prunes: read entries that are no longer active are dropped from the map
// passed in, and the count is the active ones less the read ones that are left.
TEST(DatasNotifications, UnreadCounterTable)
{
    // Builds a map in the stored form, id to record, from the ids alone.
    auto map = [](std::initializer_list<const char*> ids) {
        QJsonObject o;
        for (const char* id : ids)
            o.insert(QString::fromLatin1(id), QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)}});
        return o;
    };
    struct Case {
        const char* what;
        QJsonObject active, read;
        int unread;
        QStringList readAfter;
    };
    // In the first row 9 isn't active and is dropped, which leaves 2 and 4 as read, and 5 - 2
    // gives 3. In the second row 2 and 3 are dropped, so 1 - 1 gives 0 and the surplus doesn't
    // turn the count negative.
    const Case cases[] = {
        {"5 active, 2 read, 1 stale read", map({"1", "2", "3", "4", "5"}), map({"2", "4", "9"}), 3, {"2", "4"}},
        {"more read than active", map({"1"}), map({"1", "2", "3"}), 0, {"1"}},
        {"nothing active", {}, map({"1", "2"}), 0, {}},
        {"nothing read", map({"1", "2"}), {}, 2, {}},
        {"all read", map({"1", "2"}), map({"1", "2"}), 0, {"1", "2"}},
    };
    for (const Case& c : cases) {
        // The function changes its second argument, so it gets a copy of the const case.
        QJsonObject read = c.read;
        EXPECT_EQ(Datas::unreadCount(c.active, read), c.unread) << c.what;
        EXPECT_EQ(read.keys(), c.readAfter) << c.what;
    }
}

// One font set shared by the text fields, made at first use and kept until the program ends.
const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

// Home header icons with the notification button and its counter badge.
NodePtr headerIcons()
{
    // The nested names spell the path notificationsBtn.notificationCounter.totalNotifications, by
    // which the badge's text is found.
    auto icons = Node::create(QStringLiteral("mainIcons"));
    auto button = icons->addChild(Node::create(QStringLiteral("notificationsBtn")));
    auto counter = button->addChild(Node::create(QStringLiteral("notificationCounter")));
    counter->addChild(TextField::create(fonts(), QStringLiteral("totalNotifications")));
    return icons;
}

// Gives an empty text when the field isn't found, so a broken tree fails the comparison with a
// number instead of crashing.
QString counterText(const NodePtr& icons)
{
    auto total = std::dynamic_pointer_cast<TextField>(
        icons->find(QStringLiteral("notificationsBtn.notificationCounter.totalNotifications")));
    return total ? total->text() : QString();
}

// A full round of request, stored answer, pruned read marks and badge, first with two unread and
// then with none.
TEST(DatasNotifications, CounterRequestAnswerPruningAndBadge)
{
    AppFixture fx;
    fx.fake.http->onView(QStringLiteral("notifications"), QStringLiteral("active"),
                         FakeAnswer::json(QByteArray(R"({"activeNotifications": {"1": {}, "2": {}, "3": {}}})")));
    // 2 is among the active ones of the answer and 8 is not, so 8 is the mark to be pruned.
    fx.defaults->readNotifications = QJsonObject{{"2", QJsonObject{{"id", "2"}}}, {"8", QJsonObject{{"id", "8"}}}};
    // Written to the store as well, so that the pruned map in memory can be told apart from the
    // stored one.
    fx.defaults->storeMap(Defaults::Map::ReadNotifications);
    auto icons = headerIcons();
    auto counter = icons->find(QStringLiteral("notificationsBtn.notificationCounter"));

    fx.datas->refreshNotificationCounter(icons);
    fx.advance();
    ASSERT_EQ(fx.fake.http->count(), 1);
    const HttpRequest& r = fx.fake.http->last();
    EXPECT_EQ(r.method, HttpRequest::Method::Get);
    EXPECT_EQ(r.url.path(), QStringLiteral("/index.php"));
    // The groups go out as l; a guest's request has no u field.
    EXPECT_EQ(r.vars, (FormVars{{"appkey", fx.app.config().APP_KEY}, {"option", "com_vennot"},
                                {"os", "Android"}, {"view", "notifications"}, {"task", "active"}, {"l", "1,9"}}));
    EXPECT_EQ(fx.defaults->activeNotifications.keys(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(fx.storedMap(ACTIVE_NOTIFICATIONS).keys(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(fx.defaults->readNotifications.keys(), QStringList{"2"});
    // The stale read entry stays stored until the next read mark.
    EXPECT_TRUE(fx.storedMap(READ_NOTIFICATIONS).contains(QStringLiteral("8")));
    EXPECT_TRUE(counter->visible());
    // Three active less one read gives 2.
    EXPECT_EQ(counterText(icons), QStringLiteral("2"));
    // The badge bounces: it is turned to a negative angle about 1100 ms after the answer, and back
    // upright at full size by 2400 ms.
    fx.advance(1100);
    EXPECT_LT(counter->rotation(), 0);
    fx.advance(1300);
    EXPECT_NEAR(counter->rotation(), 0, 1e-9);
    EXPECT_NEAR(counter->scaleX(), 1, 1e-9);

    // All read: hidden, no bounce. A logged-in user is sent as `u`.
    fx.defaults->userLogged = true;
    fx.defaults->userid = QStringLiteral("55");
    // Four marks against three active ones: 4 is not active and drops out, and 3 - 3 gives 0.
    fx.defaults->readNotifications = QJsonObject{{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}};
    fx.datas->refreshNotificationCounter(icons);
    fx.advance();
    EXPECT_EQ(fx.fake.http->last().var(QStringLiteral("u")), QStringLiteral("55"));
    EXPECT_FALSE(counter->visible());
    EXPECT_EQ(counterText(icons), QStringLiteral("0"));
    // The moment at which the bounce above was tilted; here the badge must not have turned at all.
    fx.advance(1100);
    EXPECT_EQ(counter->rotation(), 0);
}

// A failed or unreadable answer changes neither the map nor the badge; a good one that comes too
// late for its icons still updates the map.
TEST(DatasNotifications, FailedOrLateAnswersLeaveThingsAsTheyWere)
{
    AppFixture fx;
    fx.defaults->activeNotifications = QJsonObject{{"1", {}}};
    fx.fake.http->onView(QStringLiteral("notifications"), FakeAnswer::failure(QStringLiteral("connection refused")).once());
    auto icons = headerIcons();
    auto counter = icons->find(QStringLiteral("notificationsBtn.notificationCounter"));
    // Shown beforehand, so that a failure which hid the badge would be noticed.
    counter->setVisible(true);
    fx.datas->refreshNotificationCounter(icons);
    fx.advance();
    EXPECT_EQ(fx.defaults->activeNotifications.keys(), QStringList{"1"});
    EXPECT_TRUE(counter->visible());

    // Not JSON, then an answer for header icons that are gone by then.
    fx.fake.http->onView(QStringLiteral("notifications"), FakeAnswer::text("<html>").once());
    fx.datas->refreshNotificationCounter(icons);
    fx.advance();
    EXPECT_EQ(fx.defaults->activeNotifications.keys(), QStringList{"1"});
    fx.fake.http->onView(QStringLiteral("notifications"), FakeAnswer::json(QByteArray(R"({"activeNotifications": {}})")).late(50));
    fx.datas->refreshNotificationCounter(icons);
    // Both pointers go, so the header tree is destroyed while the answer is still 50 ms away.
    icons.reset();
    counter.reset();
    fx.advance(100);
    // The answer's empty map has replaced the old entry, so keeping the data doesn't depend on the
    // icons.
    EXPECT_TRUE(fx.defaults->activeNotifications.isEmpty());

    // No header icons of that kind: left alone.
    auto bare = Node::create(QStringLiteral("mainIcons"));
    fx.datas->refreshNotificationCounter(bare);
    fx.advance(100);
    EXPECT_EQ(bare->numChildren(), 0);
}

// The flag's states count from 1: the logged-out state 1 goes with the first child, off, and the
// logged-in state 2 with the second, on.
TEST(DatasHeader, UserButtonShowsTheLoggedState)
{
    AppFixture fx;
    auto icons = Node::create(QStringLiteral("mainIcons"));
    auto flag = TwoStateView::create(QStringLiteral("loggedMC"));
    flag->addChild(Node::create(QStringLiteral("off")));
    flag->addChild(Node::create(QStringLiteral("on")));
    icons->addChild(Node::create(QStringLiteral("userBtn")))->addChild(flag);
    fx.defaults->userLogged = true;
    fx.datas->checkUserLoggedFlag(icons);
    EXPECT_EQ(flag->state(), 2);
    fx.defaults->userLogged = false;
    fx.datas->checkUserLoggedFlag(icons);
    EXPECT_EQ(flag->state(), 1);
    fx.datas->checkUserLoggedFlag(Node::create(QStringLiteral("mainIcons"))); // no user button: left alone
    fx.datas->checkUserLoggedFlag(nullptr);
}

TEST(DatasTutorials, LockAndUnlockAreStored)
{
    AppFixture fx;
    fx.datas->lockTutorial(QStringLiteral("5"));
    fx.datas->lockTutorial(QStringLiteral("5"));
    // Locking twice leaves one record, keyed by its id. Unlocking 6 below, which was not locked,
    // changes nothing.
    EXPECT_EQ(fx.storedMap(LOCKED_TUTORIALS), (QJsonObject{{"5", QJsonObject{{"id", "5"}}}}));
    fx.datas->unlockTutorial(QStringLiteral("5"));
    fx.datas->unlockTutorial(QStringLiteral("6"));
    EXPECT_FALSE(fx.datas->tutorialLocked(QStringLiteral("5")));
    EXPECT_TRUE(fx.storedMap(LOCKED_TUTORIALS).isEmpty());
}

TEST(DatasUserFields, SecretsGoToTheSecureStoreOnly)
{
    AppFixture fx;
    fx.datas->updatePassword(QStringLiteral("pàss è"));
    fx.datas->updateWebtoken(QStringLiteral("tok"));
    fx.datas->updateUserid(QStringLiteral("55"));
    fx.datas->updateEmail(QStringLiteral("a@b.it"));
    fx.datas->updateUserbarcode(QStringLiteral("800"));
    fx.datas->updateBarcodeBtnLabel(QStringLiteral("Carta"));
    fx.datas->updateKeepMeLogged(true);
    EXPECT_EQ(fx.fake.secrets->read(PASSWORD), QStringLiteral("pàss è"));
    EXPECT_EQ(fx.fake.secrets->read(WEBTOKEN), QStringLiteral("tok"));
    EXPECT_FALSE(fx.fake.store->contains(PASSWORD));
    EXPECT_FALSE(fx.fake.store->contains(WEBTOKEN));
    // Searches the values of the whole plain store, so the password would also be found under
    // another key or inside a longer text.
    for (const QVariant& v : fx.fake.store->raw())
        EXPECT_FALSE(v.toString().contains(QStringLiteral("pàss")));
    EXPECT_EQ(fx.fake.store->string(USERID), QStringLiteral("55"));
    EXPECT_EQ(fx.fake.store->string(EMAIL), QStringLiteral("a@b.it"));
    EXPECT_EQ(fx.fake.store->string(USERBARCODE), QStringLiteral("800"));
    EXPECT_EQ(fx.fake.store->string(BARCODE_BTN_LABEL), QStringLiteral("Carta"));
    EXPECT_EQ(fx.fake.store->boolean(KEEP_ME_LOGGED), true);
    EXPECT_EQ(fx.defaults->password, QStringLiteral("pàss è"));

    // An empty password removes the entry from the secure store instead of leaving an empty one
    // there.
    fx.datas->updatePassword(QString());
    EXPECT_EQ(fx.defaults->password, QString());
    EXPECT_FALSE(fx.fake.secrets->read(PASSWORD).has_value());
}

TEST(DatasConsent, RequestsAndAnswersSetTheStateAnalyticsObeys)
{
    AppFixture fx;
    Stats& stats = fx.app.create<Stats>();
    struct Case {
        const char* action;
        const char* sent;
        const char* answer;
        const char* status;
        bool enabled;
    };
    // The third row accepts but is answered expired, so consent stays off: the answer decides, not
    // the request. The fourth sends an empty action for a word that is neither accept nor decline,
    // and a number in place of a text leaves the status empty.
    const Case cases[] = {
        {"accept", "accepted", R"({"gdprConsent": "accepted"})", "accepted", true},
        {"decline", "declined", R"({"gdprConsent": "declined"})", "declined", false},
        {"accept", "accepted", R"({"gdprConsent": "expired"})", "expired", false},
        {"other", "", R"({"gdprConsent": 7})", "", false},
    };
    for (const Case& c : cases) {
        fx.fake.http->onView(QStringLiteral("gdpr"), FakeAnswer::json(QByteArray(c.answer)).once());
        fx.datas->gdprConsent(QString::fromLatin1(c.action));
        fx.advance();
        const HttpRequest& r = fx.fake.http->last();
        EXPECT_EQ(r.method, HttpRequest::Method::Post) << c.action;
        EXPECT_EQ(r.vars, (FormVars{{"appkey", fx.app.config().APP_KEY}, {"option", "com_vennot"}, {"view", "gdpr"},
                                    {"id", fx.dev->deviceId}, {"action", QString::fromLatin1(c.sent)}}))
            << c.action;
        EXPECT_EQ(fx.defaults->gdprStatus, QString::fromLatin1(c.status)) << c.answer;
        EXPECT_EQ(fx.defaults->gdprEnabled, c.enabled) << c.answer;
        EXPECT_EQ(fx.fake.analytics->collectionEnabled(), c.enabled) << c.answer;
        // Empties the record, so that the count shows this page view alone: one event with
        // consent, none without.
        fx.fake.analytics->clear();
        stats.trackPageView(QStringLiteral("Home"));
        EXPECT_EQ(fx.fake.analytics->events().size(), c.enabled ? 1 : 0) << c.answer;
    }

    // A failed answer leaves the consent as it was; the status update reads no answer.
    fx.datas->setConsent(QStringLiteral("accepted"));
    // The 500 counts as a failure, so the decline has no effect here and the accepted consent
    // stands.
    fx.fake.http->onView(QStringLiteral("gdpr"), FakeAnswer::httpStatus(500).once());
    fx.datas->gdprConsent(QStringLiteral("decline"));
    fx.advance();
    EXPECT_TRUE(fx.defaults->gdprEnabled);
    fx.fake.http->onView(QStringLiteral("gdpr"), FakeAnswer::json(QByteArray(R"({"gdprConsent": "declined"})")).once());
    fx.datas->updateGdprConsent();
    fx.advance();
    // The update sends the current status, and the declined in its answer is not taken over.
    EXPECT_EQ(fx.fake.http->last().var(QStringLiteral("action")), QStringLiteral("accepted"));
    EXPECT_EQ(fx.defaults->gdprStatus, QStringLiteral("accepted"));
}

// One unreadable map must not cost the user the other settings, nor stop new favourites from being
// stored.
TEST(DatasStore, ACorruptFavouritesValueReadsAsEmptyAndTouchesNothingElse)
{
    AppFixture fx([](MemoryKeyValueStore& store, MemorySecureStore&) {
        store.setString(VERSION, AppConfig::appVersion());
        store.setBool(INSTALLED, true);
        store.setBool(KEEP_ME_LOGGED, true);
        store.setString(USERID, QStringLiteral("55"));
        // The value breaks off inside item_1, so it can't be parsed as JSON.
        store.setString(ACTIVE_FAVORITES, QStringLiteral("{\"item_1\": {broken"));
        store.setString(READ_NOTIFICATIONS, QStringLiteral(R"({"3":{"id":"3"}})"));
        store.setString(LOCKED_TUTORIALS, QStringLiteral(R"({"5":{"id":"5"}})"));
        store.setBool(AUDIO_ENABLED, false);
    });
    EXPECT_TRUE(fx.defaults->activeFavorites.isEmpty());
    EXPECT_FALSE(fx.datas->checkIfFavorite(QStringLiteral("item"), QStringLiteral("1")));
    // The next add writes a whole new map over the broken value, with the new item as its one
    // entry.
    addItem(*fx.datas, QStringLiteral("2"), QStringLiteral("b"));
    EXPECT_EQ(fx.storedMap(ACTIVE_FAVORITES).keys(), QStringList{"item_2"});
    // Compared as raw text, so these values must have stayed the same to the letter.
    EXPECT_EQ(fx.fake.store->string(READ_NOTIFICATIONS), QStringLiteral(R"({"3":{"id":"3"}})"));
    EXPECT_EQ(fx.fake.store->string(LOCKED_TUTORIALS), QStringLiteral(R"({"5":{"id":"5"}})"));
    EXPECT_EQ(fx.fake.store->string(USERID), QStringLiteral("55"));
    EXPECT_EQ(fx.fake.store->boolean(AUDIO_ENABLED), false);
}

// The test changes the flag and then calls checkAudioStatus(), which turns it into a volume: 0 for
// off, 1 for on.
TEST(DatasSound, FollowsTheAudioSwitch)
{
    AppFixture fx;
    fx.defaults->audioEnabled = false;
    fx.datas->checkAudioStatus();
    EXPECT_EQ(fx.fake.sounds->volume(), 0);
    fx.defaults->audioEnabled = true;
    fx.datas->checkAudioStatus();
    EXPECT_EQ(fx.fake.sounds->volume(), 1);
}

} // namespace

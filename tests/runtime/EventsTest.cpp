/*
 * Exercises an event dispatcher while its listeners run: call order, one-shot listeners, changes
 * to the list from inside a callback, expired owners and destruction in mid-dispatch. Each test
 * registers lambdas that log or count through captured references, dispatches by name and compares
 * the record.
 */
#include "runtime/Events.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(EventsTest, ListenersRunInOrderWithFieldsAndTarget)
{
    EventDispatcher d;
    QStringList log;
    d.addListener("go", [&](Event& e) { log << "a:" + e.field("n").toString(); });
    d.addListener("go", [&](Event& e) {
        log << "b";
        EXPECT_EQ(e.target(), &d);
    });
    d.addListener("other", [&](Event&) { log << "other"; });
    EXPECT_TRUE(d.dispatch("go", {{"n", 7}}));
    // The result depends on the name having listeners: true for "go" above, false here.
    EXPECT_FALSE(d.dispatch("none"));
    EXPECT_EQ(log, QStringList({"a:7", "b"}));
}

TEST(EventsTest, OnceListenersRunOnceEvenWhenReentered)
{
    EventDispatcher d;
    int once = 0, always = 0;
    d.once("e", [&](Event&) {
        ++once;
        d.dispatch("e"); // nested dispatch must not run this listener again
    });
    d.addListener("e", [&](Event&) { ++always; });
    d.dispatch("e");
    d.dispatch("e");
    EXPECT_EQ(once, 1);
    // Three runs: one in the nested dispatch, one in the rest of the first outer dispatch, one in
    // the second.
    EXPECT_EQ(always, 3);
    EXPECT_TRUE(d.hasListener("e"));
}

TEST(EventsTest, AddingAndRemovingDuringDispatchIsDefined)
{
    EventDispatcher d;
    QStringList log;
    // Captured by reference, so the first listener sees the ids assigned after it was registered.
    ListenerId second = 0, third = 0;
    d.addListener("e", [&](Event&) {
        log << "first";
        d.removeListener(second);                               // not yet called: skipped
        d.addListener("e", [&](Event&) { log << "added"; }); // runs from the next dispatch
        d.removeListener(third);
        third = d.addListener("e", [&](Event&) { log << "third-again"; });
    });
    second = d.addListener("e", [&](Event&) { log << "second"; });
    third = d.addListener("e", [&](Event&) { log << "third"; });
    d.dispatch("e");
    EXPECT_EQ(log, QStringList({"first"}));
    log.clear();
    d.removeAllListeners("e");
    d.dispatch("e");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(d.hasListener("e"));
}

TEST(EventsTest, ListenerOfAGoneOwnerIsSkipped)
{
    EventDispatcher d;
    int calls = 0;
    auto owner = std::make_shared<int>(1);
    // The dispatcher must not keep the owner alive: resetting the last reference below is what
    // ends the listener.
    d.addListener("e", [&](Event&) { ++calls; }, owner);
    d.dispatch("e");
    owner.reset();
    EXPECT_FALSE(d.hasListener("e"));
    d.dispatch("e");
    EXPECT_EQ(calls, 1);
}

TEST(EventsTest, DispatcherDestroyedByItsOwnListener)
{
    auto d = std::make_unique<EventDispatcher>();
    int after = 0;
    // Destroys the dispatcher inside its own dispatch, which therefore can't rely on its members
    // once a callback has returned.
    d->addListener("e", [&](Event&) { d.reset(); });
    d->addListener("e", [&](Event&) { ++after; });
    d->dispatch("e");
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(after, 1) << "the snapshot of listeners stays valid for the running dispatch";
}

} // namespace

/*
 * Keeps listeners by event type and calls them synchronously in the order they were added.
 * Removing one only marks its entry; compact() erases marked entries once no dispatch is running
 * on the object, so the index of a running loop stays valid. dispatch() sets the target and shows
 * the event to the observer, then notify() calls the listeners.
 */
#include "runtime/Events.h"

#include <algorithm>
#include <atomic>

namespace {
// Shared by all dispatchers, so an id handed to the wrong one matches nothing there and
// removeListener() returns false.
std::atomic<ListenerId> g_nextListener{1}; // ids only; no state a test must reset
}

EventDispatcher::EventDispatcher() : state_(std::make_shared<State>()) {}

EventDispatcher::~EventDispatcher() = default;

ListenerId EventDispatcher::add(const QString& type, Listener fn, std::weak_ptr<const void> owner, bool once)
{
    const ListenerId id = g_nextListener++;
    // An empty weak_ptr means "no owner"; one taken from a real object (even one that
    // has already gone) makes the listener live only as long as that object.
    const std::weak_ptr<const void> none;
    // expired() can't tell the two cases apart, being true for both; owner_before() compares
    // control blocks, which an expired pointer still refers to.
    const bool hasOwner = owner.owner_before(none) || none.owner_before(owner);
    state_->byType[type].push_back(std::make_shared<Entry>(Entry{id, std::move(fn), std::move(owner), hasOwner, once}));
    return id;
}

ListenerId EventDispatcher::addListener(const QString& type, Listener fn, std::weak_ptr<const void> owner)
{
    return add(type, std::move(fn), std::move(owner), false);
}

ListenerId EventDispatcher::once(const QString& type, Listener fn, std::weak_ptr<const void> owner)
{
    return add(type, std::move(fn), std::move(owner), true);
}

bool EventDispatcher::removeListener(ListenerId id)
{
    for (auto it = state_->byType.begin(); it != state_->byType.end(); ++it) {
        for (auto& e : it.value()) {
            if (e->id == id && !e->removed) {
                e->removed = true;
                state_->dirty = true;
                if (state_->depth == 0)
                    compact(*state_);
                return true;
            }
        }
    }
    return false;
}

// An empty type marks the listeners of every type. During a dispatch the entries stay in place,
// marked, until the outermost notify() ends.
void EventDispatcher::removeAllListeners(const QString& type)
{
    for (auto it = state_->byType.begin(); it != state_->byType.end(); ++it)
        if (type.isEmpty() || it.key() == type)
            for (auto& e : it.value())
                e->removed = true;
    state_->dirty = true;
    if (state_->depth == 0)
        compact(*state_);
}

// A listener whose owner is gone doesn't count, though its entry may still be stored.
bool EventDispatcher::hasListener(const QString& type) const
{
    auto it = state_->byType.constFind(type);
    if (it == state_->byType.constEnd())
        return false;
    return std::any_of(it->begin(), it->end(), [](const auto& e) {
        return !e->removed && !(e->hasOwner && e->owner.expired());
    });
}

void EventDispatcher::compact(State& s)
{
    if (!s.dirty)
        return;
    for (auto it = s.byType.begin(); it != s.byType.end();) {
        auto& v = it.value();
        v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return e->removed; }), v.end());
        it = v.empty() ? s.byType.erase(it) : std::next(it);
    }
    s.dirty = false;
}

bool EventDispatcher::dispatch(Event& event)
{
    event.target_ = this;
    if (state_->observer) {
        // Held for the call: the observer may replace itself.
        const std::shared_ptr<Observer> observer = state_->observer;
        (*observer)(event);
    }
    return notify(event);
}

void EventDispatcher::setDispatchObserver(Observer observer)
{
    state_->observer = observer ? std::make_shared<Observer>(std::move(observer)) : nullptr;
}

bool EventDispatcher::dispatch(const QString& type, QVariantMap fields)
{
    Event e(type, std::move(fields));
    return dispatch(e);
}

bool EventDispatcher::notify(Event& event)
{
    // Keep the state alive even if a listener destroys this dispatcher.
    std::shared_ptr<State> s = state_;
    auto it = s->byType.find(event.type());
    if (it == s->byType.end())
        return false;
    event.current_ = this;
    // Listeners added during the loop land at index n or behind and wait for a later dispatch:
    // with 2 at the start, a third added by the first is not called here.
    const std::size_t n = it->size();
    bool called = false;
    ++s->depth;
    for (std::size_t i = 0; i < n; ++i) {
        // Re-find each time: a listener may add types and rehash the table.
        auto cur = s->byType.find(event.type());
        if (cur == s->byType.end() || i >= cur->size())
            break;
        // Copied, because a listener that adds another of this type can reallocate the vector
        // while the entry is in use.
        std::shared_ptr<Entry> e = (*cur)[i];
        if (e->removed)
            continue;
        if (e->hasOwner && e->owner.expired()) {
            e->removed = true;
            s->dirty = true;
            continue;
        }
        // Marked before the call, so that a nested dispatch of the same type from inside the
        // listener can't run it again.
        if (e->once) {
            e->removed = true;
            s->dirty = true;
        }
        called = true;
        e->fn(event);
    }
    // Only the outermost call compacts; a nested one would shift entries under the loop that is
    // still running.
    if (--s->depth == 0)
        compact(*s);
    return called;
}

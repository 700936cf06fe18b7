#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class EventDispatcher;

// A named event. Subclasses carry typed payloads (pointer events, loader answers);
// `fields` carries the loose extras that plain events need.
class Event {
public:
    explicit Event(QString type, QVariantMap fields = {}) : type_(std::move(type)), fields_(std::move(fields)) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const QString& type() const { return type_; }
    const QVariantMap& fields() const { return fields_; }
    QVariant field(const QString& key) const { return fields_.value(key); }

    // The object the event was dispatched on (set by dispatch).
    EventDispatcher* target() const { return target_; }
    // The object whose listeners are being called (differs from target while bubbling).
    EventDispatcher* currentTarget() const { return current_; }

    void stopPropagation() { stopped_ = true; }
    bool propagationStopped() const { return stopped_; }

private:
    friend class EventDispatcher;
    QString type_;
    QVariantMap fields_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* current_ = nullptr;
    bool stopped_ = false;
};

using ListenerId = quint64;

// Synchronous named events with once-listeners and weak owners.
// During a dispatch: a listener added is not called by that dispatch; a listener
// removed before its turn is not called. A listener whose owner has expired is
// skipped and dropped. The dispatcher may be destroyed by one of its listeners.
class EventDispatcher {
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addListener(const QString& type, Listener fn, std::weak_ptr<const void> owner = {});
    ListenerId once(const QString& type, Listener fn, std::weak_ptr<const void> owner = {});
    bool removeListener(ListenerId id);
    void removeAllListeners(const QString& type = {});
    bool hasListener(const QString& type) const;

    // Calls the listeners of this object only; returns true when any was called.
    bool dispatch(Event& event);
    bool dispatch(const QString& type, QVariantMap fields = {});

    // Sees every event dispatched on this object (not those bubbling through it),
    // before its listeners: the app's trace. One per object; an empty one removes it.
    using Observer = std::function<void(const Event&)>;
    void setDispatchObserver(Observer observer);

protected:
    // Calls this object's listeners with `current` = this, keeping target as set.
    bool notify(Event& event);
    static void setTarget(Event& event, EventDispatcher* target) { event.target_ = target; }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        std::weak_ptr<const void> owner;
        bool hasOwner;
        bool once;
        bool removed = false;
    };
    struct State {
        QHash<QString, std::vector<std::shared_ptr<Entry>>> byType;
        std::shared_ptr<Observer> observer;
        int depth = 0;
        bool dirty = false;
    };
    ListenerId add(const QString& type, Listener fn, std::weak_ptr<const void> owner, bool once);
    static void compact(State& s);

    std::shared_ptr<State> state_;
};

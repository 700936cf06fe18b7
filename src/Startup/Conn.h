#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"
#include "display/StyleSheet.h"
#include "display/TextFormat.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Initialize;
class Node;

// Whether the network is reachable now, told by "Conn_Available" or
// "Conn_Unavailable" on the stage, with the no-connection overlay that slides in
// over everything while it is not. One per app instance.
//
// Waiting for the network: waitForNetwork() registers a waiter and checks at once.
// While any waiter waits, Conn alone schedules the next check, 3 seconds after the
// last one that failed; every waiter is released by the first check that succeeds,
// whoever made it. So however many wait, there is one check every 3 seconds.
class Conn : public EventDispatcher {
public:
    static inline const QString AVAILABLE = QStringLiteral("Conn_Available");
    static inline const QString UNAVAILABLE = QStringLiteral("Conn_Unavailable");
    static inline const QString INIT_COMPLETED = QStringLiteral("Conn_init_completed");
    // The overlay's texts until the configuration gives its own.
    static inline const QString TITLE = QStringLiteral("Problemi di Connettività");
    static inline const QString MESSAGE = QStringLiteral(
        "Ci sono problemi con la connessione a internet. Questa app ha bisogno di una connessione ad internet per "
        "funzionare. Prova a verificare la connessione del tuo dispositivo.");
    static constexpr qint64 RETRY_MS = 3000;
    static constexpr double SLIDE_SECONDS = 0.2;

    explicit Conn(Initialize& app);
    ~Conn() override;

    // Builds the overlay, puts it on the stage hidden to the right and raises
    // "Conn_init_completed" on the root. Its content (the NoConnectionBox template
    // with the texts, "noConnContent") is made when it first shows or takes the
    // configuration's texts (content()).
    void init();

    // Checks reachability now. Reachable: the overlay slides out, the page preloader
    // is removed, "Conn_Available" is raised and every waiter goes on. Not reachable:
    // the overlay is put on top of the stage again and slides in, "Conn_Unavailable"
    // is raised and, while anyone waits, the next check is due in 3 seconds.
    bool checkConn();

    // The overlay alone, without a check: put on top and slid in, or slid out. The
    // start-up shows it while the configuration can't be loaded.
    void showOverlay();
    void hideOverlay();

    // Calls `onAvailable` once, after the first successful check (maybe this one).
    // A waiter whose owner has gone is dropped. Returns an id for cancelWait.
    using WaitId = quint64;
    WaitId waitForNetwork(std::function<void()> onAvailable, std::weak_ptr<const void> owner = {});
    bool cancelWait(WaitId id);
    int waiterCount() const;

    // The configuration's overlay texts and image (noconn_title, noconn_message,
    // noconn_image), put in when the main screen has entered.
    void updateNoConnContents();

    // The overlay's title format and message style sheet (the content's TXF1 and htmlTXF1).
    static TextFormat titleFormat();
    static StyleSheetPtr messageStyleSheet();

    // Reachability now, reported to nobody (no overlay, no event).
    bool reachable() const { return reachableNow(); }

    bool deviceOnline = false;
    std::shared_ptr<Node> noConnMc; // "NoConnBox"
    // The overlay's content, made with the built-in texts the first time it is asked for.
    std::shared_ptr<Node> content();

private:
    struct Waiter {
        WaitId id;
        std::function<void()> fn;
        std::weak_ptr<const void> owner;
        bool hasOwner;
    };
    bool reachableNow() const;
    void buildOverlay();
    static void placeContent(const std::shared_ptr<Node>& content, double w, double h, bool scale);
    void slideTo(double x);
    void pruneWaiters();
    void releaseWaiters();

    Initialize& app_;
    std::vector<Waiter> waiters_;
    WaitId nextId_ = 1;
    TimerHandle retry_;
    double slideTarget_ = -1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // callbacks check it is still there
};

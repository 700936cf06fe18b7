#pragma once

#include "Startup/AlertContents.h"
#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>

class Initialize;
class NavigationPort;
class Node;

// How the app talks to the user outside the content: debug texts and notices as
// system toasts, questions and notices as alerts (an alert screen or a system
// dialog), the consent and update prompts. One per app instance.
class Messages : public EventDispatcher {
public:
    // What the opener of an alert learns: the id (AlertOptionIds) of the option that
    // closed it. Called once, for the alert it was given with, and never for an
    // alert that was dropped or left without an option.
    using AlertAnswer = std::function<void(const QString& optionId)>;

    // The title of the update prompt, one of the app's own texts.
    static inline const QString UPDATE_TITLE = QStringLiteral("Nuova versione disponibile");

    static inline const QString INIT_COMPLETED = QStringLiteral("On_Messages_Init_completed");
    static constexpr double PRELOADER_HIDE_SECONDS = 0.2;
    // When the configuration has no readable page_preloader_problems_showtime.
    static constexpr int DEFAULT_PROBLEMS_SHOWTIME = 10;
    static constexpr const char* PRELOADER_BACKGROUND = "app:/assets/preloader/preloader_background.png";

    explicit Messages(Initialize& app);
    ~Messages() override;

    // Builds the page preloader (hidden) and raises "On_Messages_Init_completed" on the root.
    void init();

    // A debug toast when the configuration's app_debug is this channel or "all",
    // whether messages are on or not. Also logged. Initialize::debug ends here too.
    void debug(const QString& channel, const QString& message, int seconds = 2);

    // A system toast when messages are on or `showAnyway`; the duration value goes
    // to the platform unchanged. Dropped without the platform's toast service.
    void showToast(const QString& message, int duration, bool showAnyway = false);

    // An alert (see AlertContents for actions and options). Dropped, not queued,
    // when messages are off (unless `showAnyway`), before the main screen has
    // entered and while another alert is up. `otherOptions` is the address of
    // "navigate". The message is HTML: text from outside (a scanned code, a device
    // fact) must be escaped by the caller. `answer` goes to this alert's opener
    // alone. True when the alert is shown.
    bool showAlert(const QString& action, const QString& title, const QString& message, bool cancelable = false,
                   bool showAnyway = false, const QString& otherOptions = {}, AlertAnswer answer = {});

    // An option of the alert page chosen (index 0 to 2). Options 0 and 1 send the
    // consent of "gdpr", close the alert (its screen, `screenName`, is left; the one
    // on top when "") , raise the option's id as an event on the stage, answer the
    // alert's opener and then open the address of "navigate" and "update"; option 2
    // of "gdpr" opens the privacy page and leaves the alert up. An option of an
    // alert that has been answered already, or that is no longer the open one, does
    // nothing.
    void chooseOption(const AlertContents& alert, int index, const QString& screenName = {});

    // True while an alert screen or dialog is up. The alert options clear it, and so
    // does the navigation when it leaves a screen.
    bool alertActive = false;

    // The consent prompt for the status the user has ("", "expired", ...).
    void checkGdpr(const QString& status);
    // Asks to update when the store has a newer version than this app.
    void checkAppVersion();

    // The page preloader over the whole stage. Showing it when it is shown only brings
    // it to the top (the problem row's delay is not restarted); the problem row comes
    // after page_preloader_problems_showtime seconds and its button removes the
    // preloader. Removing hides the row at once and the preloader 0.2 s later; a
    // preloader shown again within those 0.2 s stays.
    void showPreloader();
    void removePreloader();
    bool preloaderShown() const { return preloaderShown_; }
    // A body's answer failed: the shown preloader's problem row comes now, since waiting
    // the slow-load delay would tell a failure as loading. Nothing when it is not shown.
    void showProblemRow();

    // "preloaderMc", with `preloader` (the foreground, "preloaderFgn") and `button`
    // (the problem row, "preloaderBtn").
    std::shared_ptr<Node> preloaderMc;
    std::shared_ptr<Node> preloader;
    std::shared_ptr<Node> button;

private:
    void buildPreloader();
    void startForeground();
    void stopForeground();
    void debugToast(const QString& channel, const QString& message, int seconds);
    void showSystemDialog(const AlertContents& alert);
    void openAlertScreen(const AlertContents& alert, NavigationPort& nav);
    void runOption(const AlertContents& alert, int index, bool leaveScreen, const QString& screenName = {});
    bool messagesOn() const;
    bool android() const;

    Initialize& app_;
    // The alert up now (its serial, 0 when none waits for an option) and its opener's answer.
    quint64 lastSerial_ = 0;
    quint64 openSerial_ = 0;
    AlertAnswer answer_;
    bool preloaderShown_ = false;
    TimerHandle problemRow_;
    TimerHandle hide_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // delayed calls check it is still there
};

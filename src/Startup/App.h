#pragma once

#include "runtime/Events.h"
#include "platform/Http.h"
#include "runtime/Json.h"
#include "runtime/Scheduler.h"

#include <QJsonValue>
#include <QString>

#include <memory>

class Datas;
class Initialize;

// The application service: who the user is (the user check), the login and logout
// that a server page reports through the web view, the app going to the background
// and coming back, the Android back key and quitting. Its creation switches off
// running in the background and sends the start-up user check.
class App {
public:
    explicit App(Initialize& app);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Raised on the stage when the start-up user check has been applied.
    static inline const QString UserChecked = QStringLiteral("userChecked");
    // A start-up user check that failed is sent again this long after the failure
    // (once the network is reachable).
    static constexpr qint64 RETRY_MS = 3000;

    bool appActive = true;
    Record contentResponse; // the last user check answer

    // Asks the server who the user is and applies the answer; at start-up then raises
    // "userChecked" on the stage. A start-up check without a usable answer is sent
    // again until one comes: the app can't go on without it.
    void userCheck(bool isStartup = false);
    HttpRequest userCheckRequest(bool isStartup) const;
    // Applies a user check answer (logged state, consent, user id, barcode, groups).
    void applyUserCheck(const Record& answer);

    // A login a server page reported. `remember` may be 1, "1" or true.
    void vennotLogin(const QString& userid, const QString& username, const QString& password,
                     const QJsonValue& remember = QJsonValue(0), const QString& usergroups = {},
                     const QString& barcode = {}, const QString& message = {});
    void vennotLogout(const QString& message = {});

    // Quits the application at once.
    void exitApp();
    // On Android listens for the back key (once); elsewhere nothing.
    void checkNativeKeypressHandler();
    bool keyHandlerAttached() const { return backKeyListener_ != 0; }
    // One screen back, as the back key above the main screen.
    void oneScreenBack();

    // The platform's state events, as the device service reports them; ignored until
    // the configuration is loaded.
    void onAppForeground();
    void onAppBackground();

private:
    void onBackKey();
    void sendUsergroupsTag(const QString& groups);
    void userToast(const QString& text);
    void removePreloader();
    QString language(const QString& key) const;
    QString publicGroup() const;
    bool configurationLoaded() const;
    void retryUserCheck();
    // A barcode the server gave (none: nothing changes), with the button's label.
    void updateBarcode(Datas& datas, const QString& barcode);

    Initialize& app_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    ListenerId backKeyListener_ = 0;
    TimerHandle retry_;
    bool startupCheckPending_ = false;
    bool waitingToShowWebView_ = false;
};

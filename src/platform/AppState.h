#pragma once

#include "runtime/Events.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWindow;

// Application state events, the hardware back key and application exit.
// Listeners subscribe by the fixed names below.
class AppState : public EventDispatcher {
public:
    static inline const QString Activate = QStringLiteral("activate");
    static inline const QString Deactivate = QStringLiteral("deactivate");
    static inline const QString Foreground = QStringLiteral("foreground");
    static inline const QString Background = QStringLiteral("background");
    static inline const QString HomeKey = QStringLiteral("homeKey");
    static inline const QString LockKey = QStringLiteral("lockKey");
    static inline const QString BackKey = QStringLiteral("backKey");
    static inline const QString Exit = QStringLiteral("exit");
    static QStringList eventNames();

    // Raises "exit", then ends the application.
    virtual void exitApp() = 0;
    // Whether the app keeps running in the background (phones: off for this app).
    virtual void setBackgroundExecution(bool on) = 0;
    virtual bool backgroundExecution() const = 0;
};

// Test fake: tests raise events with dispatch(AppState::BackKey) or raise().
class FakeAppState final : public AppState {
public:
    void raise(const QString& name) { dispatch(name); }
    void exitApp() override
    {
        ++exits_;
        dispatch(Exit);
    }
    void setBackgroundExecution(bool on) override { background_ = on; }
    bool backgroundExecution() const override { return background_; }
    int exitRequests() const { return exits_; }

private:
    int exits_ = 0;
    bool background_ = true;
};

// From the Qt application and its window: focus in/out = activate/deactivate,
// minimised/restored = background/foreground (with home key when minimised by the
// user), and keys standing in for the phone's: Escape,
// Alt+Left and the Back key = back key; F11 = home key; F12 = lock key.
class QtAppState final : public QObject, public AppState {
    Q_OBJECT
public:
    QtAppState();
    ~QtAppState() override;
    // The window whose keys and state stand in for the device.
    void attach(QWindow* window);

    void exitApp() override;
    void setBackgroundExecution(bool on) override { background_ = on; }
    bool backgroundExecution() const override { return background_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateChanged(Qt::ApplicationState state);
    QPointer<QWindow> window_;
    bool background_ = false;
    bool inBackground_ = false;
};

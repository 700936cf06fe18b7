/*
 * Turns Qt's application state, window state and key presses into the named AppState events. Focus
 * changes arrive through a signal connected in the constructor; the rest comes through an event
 * filter on the one window given to attach(), so without a window only focus and exit events are
 * raised.
 */
#include "platform/AppState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

QStringList AppState::eventNames()
{
    return {Activate, Deactivate, Foreground, Background, HomeKey, LockKey, BackKey, Exit};
}

QtAppState::QtAppState()
{
    // Connects only if a QGuiApplication already exists, so create that first.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &QtAppState::stateChanged);
}

QtAppState::~QtAppState()
{
    if (window_)
        window_->removeEventFilter(this);
}

void QtAppState::attach(QWindow* window)
{
    // Leaves the old window first, so one window at most is watched; null just detaches.
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_)
        window_->installEventFilter(this);
}

void QtAppState::exitApp()
{
    dispatch(Exit);
    // Queued, so quitting waits until control is back in the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtAppState::stateChanged(Qt::ApplicationState state)
{
    // Other states raise nothing here; background comes from the window.
    if (state == Qt::ApplicationActive)
        dispatch(Activate);
    else if (state == Qt::ApplicationInactive)
        dispatch(Deactivate);
}

bool QtAppState::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const bool minimised = window_->windowStates() & Qt::WindowMinimized;
        // inBackground_ lets through only real changes: maximising also brings this event but
        // raises nothing.
        if (minimised && !inBackground_) {
            inBackground_ = true;
            dispatch(Background);
        } else if (!minimised && inBackground_) {
            inBackground_ = false;
            dispatch(Foreground);
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back ||
                          (key->key() == Qt::Key_Left && (key->modifiers() & Qt::AltModifier));
        if (back) {
            dispatch(BackKey);
            return true;
        }
        if (key->key() == Qt::Key_F11) {
            dispatch(HomeKey);
            // Checked again because a listener may have destroyed the window.
            if (window_)
                window_->showMinimized();
            return true;
        }
        if (key->key() == Qt::Key_F12) {
            dispatch(LockKey);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

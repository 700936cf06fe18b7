#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Short system notices. The duration value is the caller's, in seconds.
class SystemToasts {
public:
    virtual ~SystemToasts() = default;
    virtual void showToast(const QString& text, int durationValue) = 0;
};

// A system alert: a title, a plain-text message and one or two options.
struct SystemAlert {
    QString title;
    QString message;
    QStringList options; // the first one or two are offered, in this order
};

// Two-option system alert dialogs. `closed` runs once, on the main thread, with the
// index of the chosen option in `options`, or -1 when dismissed without a choice.
class SystemAlerts {
public:
    using Closed = std::function<void(int option)>;
    virtual ~SystemAlerts() = default;
    virtual void showAlert(const SystemAlert& alert, Closed closed) = 0;
};

class FakeToasts final : public SystemToasts {
public:
    struct Toast {
        QString text;
        int duration;
    };
    void showToast(const QString& text, int durationValue) override { toasts_.append({text, durationValue}); }
    const QList<Toast>& toasts() const { return toasts_; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& t : toasts_)
            out << t.text;
        return out;
    }
    void clear() { toasts_.clear(); }

private:
    QList<Toast> toasts_;
};

// Keeps the alerts shown; the test chooses with choose().
class FakeAlerts final : public SystemAlerts {
public:
    void showAlert(const SystemAlert& alert, Closed closed) override
    {
        shown_.append(alert);
        open_.append(std::move(closed));
    }
    const QList<SystemAlert>& shown() const { return shown_; }
    int openCount() const { return static_cast<int>(open_.size()); }
    // Closes the oldest open alert with this option (-1: dismissed).
    bool choose(int option)
    {
        if (open_.isEmpty())
            return false;
        Closed c = open_.takeFirst();
        if (c)
            c(option);
        return true;
    }

private:
    QList<SystemAlert> shown_;
    QList<Closed> open_;
};

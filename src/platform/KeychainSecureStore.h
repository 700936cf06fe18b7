#pragma once

#include "platform/KeyValueStore.h"

#include <QHash>
#include <QObject>

class QEventLoop;

#include <functional>
#include <memory>

// Secrets in the system keyring through QtKeychain, all in one entry per data
// folder (service "selvor"). The keyring is read once, on a thread of its own that
// construction starts, so the start goes on meanwhile; the first use waits for it, at
// most `probeTimeoutMs` from construction. Without a session bus nothing is asked:
// no keyring could answer. When it doesn't answer, or answers with
// an error other than "no entry yet", the store keeps its values in memory for this
// run only. Writes go to memory at once and to the keyring in the background; the
// store waits for the ones still on their way when it goes (at most the same time).
class KeychainSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    KeychainSecureStore(const QString& dataDir, int probeTimeoutMs = 1500);
    ~KeychainSecureStore() override;

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    bool persistent() const override;

    // Removes this data folder's entry from the keyring (tests clean up with it).
    void forget();

    // Whether a keyring could answer at all, by the process environment `env` gives;
    // without one the store is for this run from the start, asking nothing.
    static bool keyringReachable(const std::function<QString(const char*)>& env);

private:
    struct Probe;
    void flush();
    // Takes the probe's answer, waiting for it when it is still on its way.
    void settle() const;

    QString entry_;
    mutable QHash<QString, QString> values_;
    mutable bool persistent_ = false;
    int timeoutMs_;
    mutable std::unique_ptr<Probe> probe_;
    int pendingWrites_ = 0;
    QEventLoop* waitForWrites_ = nullptr;
};

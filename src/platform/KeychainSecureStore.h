#pragma once

#include "platform/KeyValueStore.h"

#include <QHash>
#include <QObject>

// Secrets in the system keyring through QtKeychain, all in one entry per data
// folder (service "selvor"). At construction the keyring is read once, waiting at
// most `probeTimeoutMs`; when it doesn't answer, or answers with an error other than
// "no entry yet", the store keeps its values in memory for this run only. Writes go
// to memory at once and to the keyring in the background. Make it before the app
// runs: the probe spins a local event loop.
class KeychainSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    KeychainSecureStore(const QString& dataDir, int probeTimeoutMs = 1500);
    ~KeychainSecureStore() override;

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    bool persistent() const override { return persistent_; }

    // Removes this data folder's entry from the keyring (tests clean up with it).
    void forget();

private:
    void flush();

    QString entry_;
    QHash<QString, QString> values_;
    bool persistent_ = false;
    int timeoutMs_;
};

#include "platform/KeychainSecureStore.h"

#include "runtime/Log.h"

#include <qt6keychain/keychain.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {
const QString kService = QStringLiteral("selvor");

// Starts the job and waits at most timeoutMs for its answer. True: it answered and the
// caller deletes it. False: it is left to delete itself whenever it answers.
bool startAndWait(QKeychain::Job* job, int timeoutMs)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    }
    return finished;
}
} // namespace

// The first read of the keyring, on a thread with its own event loop (QtKeychain
// talks to the keyring over D-Bus, which answers on the thread that asked).
struct KeychainSecureStore::Probe {
    std::unique_ptr<QThread> thread;
    bool answered = false; // written by the thread; read after it has ended
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

bool KeychainSecureStore::keyringReachable(const std::function<QString(const char*)>& env)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Every keyring QtKeychain speaks to here (Secret Service, KWallet, GNOME Keyring)
    // answers over the session bus, which is found as libdbus finds it: the address,
    // the runtime folder's socket, or started for the X display.
    if (!env("DBUS_SESSION_BUS_ADDRESS").isEmpty() || !env("DISPLAY").isEmpty())
        return true;
    const QString runtime = env("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#else
    (void)env;
    return true;
#endif
}

KeychainSecureStore::KeychainSecureStore(const QString& dataDir, int probeTimeoutMs)
    : timeoutMs_(probeTimeoutMs)
{
    const QByteArray folder = QDir(dataDir).absolutePath().toUtf8();
    entry_ = QStringLiteral("secrets-") +
             QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
    // Without a bus the probe would only load and try each keyring library (a thread,
    // dozens of failed library lookups and a D-Bus thread) to learn there is none.
    if (!keyringReachable([](const char* name) { return qEnvironmentVariable(name); })) {
        qCInfo(lcPlatform) << "secure store: no session bus for a keyring; secrets last for this run only";
        return;
    }
    probe_ = std::make_unique<Probe>();
    Probe* probe = probe_.get();
    probe->thread.reset(QThread::create([probe, key = entry_, timeout = probeTimeoutMs] {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(key);
        if (startAndWait(job, timeout)) {
            probe->answered = true;
            probe->error = job->error();
            probe->text = job->textData();
            delete job;
        }
        // A job that never answered deletes itself with the thread's last events.
    }));
    probe->thread->start();
}

KeychainSecureStore::~KeychainSecureStore()
{
    settle();
    if (pendingWrites_ == 0)
        return;
    // Writes on their way would be lost with the process: wait for them, briefly.
    QEventLoop loop;
    waitForWrites_ = &loop;
    QTimer::singleShot(timeoutMs_, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waitForWrites_ = nullptr;
}

void KeychainSecureStore::settle() const
{
    if (!probe_)
        return;
    const std::unique_ptr<Probe> probe = std::move(probe_);
    probe->thread->wait();
    if (!probe->answered) {
        qCInfo(lcPlatform) << "secure store: no keyring answered; secrets last for this run only";
        return;
    }
    if (probe->error == QKeychain::NoError) {
        persistent_ = true;
        const QJsonObject obj = QJsonDocument::fromJson(probe->text.toUtf8()).object();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (it->isString() && !values_.contains(it.key()))
                values_.insert(it.key(), it->toString());
    } else if (probe->error == QKeychain::EntryNotFound) {
        persistent_ = true;
    } else {
        qCInfo(lcPlatform) << "secure store: keyring unavailable; secrets last for this run only";
    }
}

bool KeychainSecureStore::persistent() const
{
    settle();
    return persistent_;
}

std::optional<QString> KeychainSecureStore::read(const QString& key) const
{
    settle();
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void KeychainSecureStore::write(const QString& key, const QString& value)
{
    settle();
    values_.insert(key, value);
    flush();
}

void KeychainSecureStore::remove(const QString& key)
{
    settle();
    if (values_.remove(key))
        flush();
}

void KeychainSecureStore::flush()
{
    if (!persistent_)
        return;
    QJsonObject obj;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        obj.insert(it.key(), *it);
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(entry_);
    job->setTextData(QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
    ++pendingWrites_;
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* j) {
        if (--pendingWrites_ == 0 && waitForWrites_)
            waitForWrites_->quit();
        if (j->error() != QKeychain::NoError)
            qCWarning(lcPlatform) << "secure store: keyring write failed; the value lasts for this run";
    });
    job->start();
}

void KeychainSecureStore::forget()
{
    settle();
    values_.clear();
    if (!persistent_)
        return;
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setKey(entry_);
    if (startAndWait(job, timeoutMs_))
        delete job;
}

#include "platform/KeychainSecureStore.h"

#include "runtime/Log.h"

#include <qt6keychain/keychain.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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

KeychainSecureStore::KeychainSecureStore(const QString& dataDir, int probeTimeoutMs) : timeoutMs_(probeTimeoutMs)
{
    const QByteArray folder = QDir(dataDir).absolutePath().toUtf8();
    entry_ = QStringLiteral("secrets-") +
             QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));

    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setInsecureFallback(false);
    job->setKey(entry_);
    if (!startAndWait(job, probeTimeoutMs)) {
        qCInfo(lcPlatform) << "secure store: no keyring answered; secrets last for this run only";
        return;
    }
    if (job->error() == QKeychain::NoError) {
        persistent_ = true;
        const QJsonObject obj = QJsonDocument::fromJson(job->textData().toUtf8()).object();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (it->isString())
                values_.insert(it.key(), it->toString());
    } else if (job->error() == QKeychain::EntryNotFound) {
        persistent_ = true;
    } else {
        qCInfo(lcPlatform) << "secure store: keyring unavailable; secrets last for this run only";
    }
    delete job;
}

KeychainSecureStore::~KeychainSecureStore() = default;

std::optional<QString> KeychainSecureStore::read(const QString& key) const
{
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void KeychainSecureStore::write(const QString& key, const QString& value)
{
    values_.insert(key, value);
    flush();
}

void KeychainSecureStore::remove(const QString& key)
{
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
    QPointer<KeychainSecureStore> self(this);
    connect(job, &QKeychain::Job::finished, this, [self](QKeychain::Job* j) {
        if (self && j->error() != QKeychain::NoError)
            qCWarning(lcPlatform) << "secure store: keyring write failed; the value lasts for this run";
    });
    job->start();
}

void KeychainSecureStore::forget()
{
    values_.clear();
    if (!persistent_)
        return;
    auto* job = new QKeychain::DeletePasswordJob(kService, this);
    job->setKey(entry_);
    if (startAndWait(job, timeoutMs_))
        delete job;
}

#include "platform/ImageLoader.h"

#include "runtime/Log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

struct Decoded {
    QImage image;
    QString error;
};

Decoded decode(const QByteArray& bytes, int maxDimension, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A PNG goes straight to Qt's own reader: deciding from the content (or asking who
    // reads "png") first loads every image format plugin, and its libraries, to ask it.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.startsWith(pngSignature)) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    // The allocation limit backs up the size check for formats that lie about size.
    reader.setAllocationLimit(int(std::max<qint64>(16, maxPixels * 4 / (1024 * 1024) + 1)));
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxDimension || size.height() > maxDimension ||
                           qint64(size.width()) * size.height() > maxPixels))
        return {{}, QStringLiteral("image too large")};
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return {{}, QStringLiteral("not an image: ") + reader.errorString()};
    if (img.width() > maxDimension || img.height() > maxDimension || qint64(img.width()) * img.height() > maxPixels)
        return {{}, QStringLiteral("image too large")};
    // Opaque pictures stay without alpha: drawn, they are copied rather than blended. A
    // palette picture (the splash's) is left to the fit, which converts no more of it than
    // it needs, opaque ones without alpha too.
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_RGB32
        && img.format() != QImage::Format_Indexed8)
        img.convertTo(QImage::Format_ARGB32_Premultiplied); // in place where it can: no second copy
    return {img, {}};
}

// An image as one request fits it: the memory cache keeps fitted copies under this.
QString fitKey(const QUrl& url, const ImageRequest& r)
{
    // Asked for every row's picture and icon: one string built, not one per argument.
    return QString::fromLatin1(url.toEncoded()) + QLatin1Char(' ') + QString::number(r.area.width()) +
           QLatin1Char('x') + QString::number(r.area.height()) + QLatin1Char(' ') + QString::number(int(r.scale)) +
           QString::number(int(r.vAlign)) + QString::number(int(r.hAlign)) + QLatin1Char(r.crop ? '1' : '0');
}

QString cacheName(const QUrl& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".img");
}

} // namespace

struct ImageLoader::State {
    // Decoding and fitting have threads of their own: Qt's painting splits large
    // fills and copies over the global pool and waits for them, so a frame never
    // waits behind a decode there.
    std::unique_ptr<QThreadPool> ownPool = std::make_unique<QThreadPool>();
    QThreadPool& pool = *ownPool;
    // The process ends with the loader: running work is not waited for.
    bool leaveRunning = false;
    HttpTransport* transport;
    Options options;
    // Fitted copies by address and fit, least recently used out first; a decoded
    // source lives only while it is being fitted (the disk cache has its bytes).
    struct Fitted {
        FittedImage fitted;
        QSize sourceSize;
    };
    QCache<QString, Fitted> memory;
    struct Waiter {
        ImageRequest request;
        Done done;
        bool fallback;
    };
    QHash<QUrl, std::vector<Waiter>> inFlight;
    struct DiskEntry {
        QString name;
        qint64 size;
        qint64 used;
    };
    std::vector<DiskEntry> disk;
    qint64 diskBytes = 0;
    int* requestsSent = nullptr;

    QString diskPath(const QUrl& url) const { return QDir(options.diskCacheDir).filePath(cacheName(url)); }

    void scanDisk()
    {
        if (options.diskCacheDir.isEmpty())
            return;
        QDir().mkpath(options.diskCacheDir);
        const QDir d(options.diskCacheDir);
        for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("*.img")}, QDir::Files)) {
            disk.push_back({fi.fileName(), fi.size(), fi.lastModified().toMSecsSinceEpoch()});
            diskBytes += fi.size();
        }
        trimDisk();
    }

    void trimDisk()
    {
        if (diskBytes <= options.diskCacheBytes)
            return;
        std::sort(disk.begin(), disk.end(), [](const DiskEntry& a, const DiskEntry& b) { return a.used < b.used; });
        QDir d(options.diskCacheDir);
        auto it = disk.begin();
        while (it != disk.end() && diskBytes > options.diskCacheBytes) {
            d.remove(it->name);
            diskBytes -= it->size;
            ++it;
        }
        disk.erase(disk.begin(), it);
    }

    QByteArray readDisk(const QUrl& url)
    {
        if (options.diskCacheDir.isEmpty())
            return {};
        const QString name = cacheName(url);
        auto e = std::find_if(disk.begin(), disk.end(), [&](const DiskEntry& x) { return x.name == name; });
        if (e == disk.end())
            return {};
        QFile f(QDir(options.diskCacheDir).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            diskBytes -= e->size;
            disk.erase(e);
            return {};
        }
        e->used = QDateTime::currentMSecsSinceEpoch();
        f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        return f.readAll();
    }

    void writeDisk(const QUrl& url, const QByteArray& bytes)
    {
        if (options.diskCacheDir.isEmpty() || bytes.size() > options.diskCacheBytes)
            return;
        const QString name = cacheName(url);
        QSaveFile f(QDir(options.diskCacheDir).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return;
        auto e = std::find_if(disk.begin(), disk.end(), [&](const DiskEntry& x) { return x.name == name; });
        if (e != disk.end()) {
            diskBytes -= e->size;
            disk.erase(e);
        }
        disk.push_back({name, bytes.size(), QDateTime::currentMSecsSinceEpoch()});
        diskBytes += bytes.size();
        trimDisk();
    }

    void remember(const QString& key, const Fitted& f)
    {
        const int cost = int(std::max<qint64>(1, f.fitted.image.sizeInBytes() / 1024));
        memory.insert(key, new Fitted(f), cost);
    }
};

namespace {

using StatePtr = std::shared_ptr<ImageLoader::State>;

// Decodes (when bytes are given) and fits on the pool; the answer comes back through
// the application object's queue and is dropped when the loader is gone.
void work(const StatePtr& state, QUrl url, QByteArray bytes, QImage decoded, bool fromCache, QString error,
          std::function<void(const StatePtr&, const QUrl&, const QByteArray&, const Decoded&, bool, const QString&)> back)
{
    std::weak_ptr<ImageLoader::State> weak = state;
    const int maxDim = state->options.maxDimension;
    const qint64 maxPixels = state->options.maxPixels;
    state->pool.start([weak, url, bytes, decoded, fromCache, error, back, maxDim, maxPixels] {
        Decoded d{decoded, error};
        if (d.error.isEmpty() && d.image.isNull())
            d = decode(bytes, maxDim, maxPixels);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, url, bytes, d, fromCache, back] {
                if (const auto s = weak.lock())
                    back(s, url, bytes, d, fromCache, d.error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

ImageLoader::ImageLoader(HttpTransport& transport, Options options) : state_(std::make_shared<State>())
{
    // A few at a time: each decoding holds a source and its fitted copy until it is done.
    state_->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
    state_->transport = &transport;
    state_->options = std::move(options);
    state_->memory.setMaxCost(int(std::max<qint64>(1, state_->options.memoryCacheBytes / 1024)));
    state_->requestsSent = &requestsSent_;
    state_->scanDisk();
}

ImageLoader::~ImageLoader()
{
    // Answers still on their way find the state gone; what has not started decoding
    // or fitting yet has no one left to show it to.
    state_->requestsSent = nullptr;
    state_->pool.clear();
    // A decode or fit under way (a screen-sized picture takes milliseconds) would hold
    // up the process's end; its answer finds the state gone, and the threads end with
    // the process.
    if (state_->leaveRunning)
        (void)state_->ownPool.release();
}

void ImageLoader::leaveRunningWorkToTheProcessEnd()
{
    state_->leaveRunning = true;
}

qint64 ImageLoader::diskCacheSize() const
{
    return state_->diskBytes;
}

void ImageLoader::clearMemoryCache()
{
    state_->memory.clear();
}

namespace {
QString packagedPath(const ImageLoader::Options& options, const QUrl& url)
{
    QString path = url.toString(QUrl::RemoveScheme);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QStringList parts = path.split(QLatin1Char('/'));
    if (path.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    const QString resource = QStringLiteral(":/") + path;
    if (QFileInfo::exists(resource))
        return resource;
    if (!options.packageRoot.isEmpty()) {
        const QString file = QDir(options.packageRoot).filePath(path);
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}
} // namespace

QString ImageLoader::packagedFile(const QUrl& url) const
{
    return packagedPath(state_->options, url);
}

namespace {

void finish(const StatePtr& s, const QUrl& url, const Decoded& d, bool fromCache);
void start(const StatePtr& s, const QUrl& url, bool fresh, const QString& packaged);

void enqueue(const StatePtr& s, ImageLoader::State::Waiter w, const QUrl& url);

ImageResult resultFor(const ImageLoader::State::Waiter& w, bool fromCache)
{
    ImageResult r;
    r.url = w.fallback ? w.request.fallbackUrl : w.request.url;
    r.fromFallback = w.fallback;
    r.fromCache = fromCache;
    return r;
}

// Answers on the next pass of the main thread.
void answerLater(ImageLoader::Done done, const ImageResult& r)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), r] { if (done) done(r); }, Qt::QueuedConnection);
}

ImageResult fittedResult(const ImageLoader::State::Waiter& w, const ImageLoader::State::Fitted& f, bool fromCache)
{
    ImageResult r = resultFor(w, fromCache);
    r.ok = true;
    r.fitted = f.fitted;
    r.sourceSize = f.sourceSize;
    return r;
}

void failed(const StatePtr& s, ImageLoader::State::Waiter w, const QString& error)
{
    if (!w.fallback && !w.request.fallbackUrl.isEmpty()) {
        // One more try, at the alternative address.
        w.fallback = true;
        const QUrl alt = w.request.fallbackUrl;
        enqueue(s, std::move(w), alt);
        return;
    }
    ImageResult r = resultFor(w, false);
    r.error = error.isEmpty() ? QStringLiteral("failed") : error;
    answerLater(std::move(w.done), r);
}

// Fits a decoded source for the waiters that ask for one fit of it, on the pool (it
// scales pixels); keeps the copy and answers them on the main thread.
void fitFor(const StatePtr& s, const QString& key, const QImage& source, std::vector<ImageLoader::State::Waiter> group,
            bool fromCache)
{
    std::weak_ptr<ImageLoader::State> weak = s;
    const ImageRequest req = group.front().request;
    auto waiters = std::make_shared<std::vector<ImageLoader::State::Waiter>>(std::move(group));
    s->pool.start([weak, key, req, source, waiters, fromCache] {
        ImageLoader::State::Fitted f;
        f.fitted = ImageFit::fit(source, req.area, req.scale, req.vAlign, req.hAlign, req.crop);
        f.sourceSize = source.size();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key, f, waiters, fromCache] {
                const auto st = weak.lock();
                if (!st)
                    return;
                if (!f.fitted.image.isNull())
                    st->remember(key, f);
                for (auto& w : *waiters)
                    if (w.done)
                        w.done(fittedResult(w, f, fromCache));
            },
            Qt::QueuedConnection);
    });
}

void finish(const StatePtr& s, const QUrl& url, const Decoded& d, bool fromCache)
{
    std::vector<ImageLoader::State::Waiter> waiters = std::move(s->inFlight[url]);
    s->inFlight.remove(url);
    if (d.image.isNull()) {
        qCInfo(lcPlatform).noquote() << "image load failed:" << d.error;
        for (auto& w : waiters)
            failed(s, std::move(w), d.error);
        return;
    }
    // One fit per size asked for, however many wait for it.
    std::vector<std::pair<QString, std::vector<ImageLoader::State::Waiter>>> fits;
    for (auto& w : waiters) {
        const QString key = fitKey(url, w.request);
        auto it = std::find_if(fits.begin(), fits.end(), [&](const auto& f) { return f.first == key; });
        if (it == fits.end())
            it = fits.insert(fits.end(), {key, {}});
        it->second.push_back(std::move(w));
    }
    for (auto& [key, group] : fits)
        fitFor(s, key, d.image, std::move(group), fromCache);
}

void start(const StatePtr& s, const QUrl& url, bool fresh, const QString& packaged)
{
    auto back = [](const StatePtr& st, const QUrl& u, const QByteArray& bytes, const Decoded& d, bool fromCache,
                   const QString&) {
        if (!d.image.isNull() && !fromCache && u.scheme() != QLatin1String("app"))
            st->writeDisk(u, bytes);
        finish(st, u, d, fromCache);
    };

    if (url.scheme() == QLatin1String("app")) {
        QFile f(packaged);
        if (packaged.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            work(s, url, {}, {}, false, QStringLiteral("no packaged file"), back);
            return;
        }
        work(s, url, f.readAll(), {}, false, {}, back);
        return;
    }
    if (!fresh) {
        const QByteArray cached = s->readDisk(url);
        if (!cached.isEmpty()) {
            work(s, url, cached, {}, true, {}, back);
            return;
        }
    }
    if (s->requestsSent)
        ++*s->requestsSent;
    HttpRequest r = HttpRequest::get(url);
    r.timeoutMs = s->options.timeoutMs;
    std::weak_ptr<ImageLoader::State> weak = s;
    s->transport->send(r, [weak, url, back](const HttpResponse& a) {
        const auto st = weak.lock();
        if (!st)
            return;
        if (!a.ok) {
            work(st, url, {}, {}, false, a.error, back);
            return;
        }
        work(st, url, a.body, {}, false, {}, back);
    });
}

} // namespace

namespace {
void enqueue(const StatePtr& s, ImageLoader::State::Waiter w, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    QString packaged;
    if (scheme == QLatin1String("app")) {
        packaged = packagedPath(s->options, url);
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        failed(s, std::move(w), QStringLiteral("unsupported address"));
        return;
    }
    const bool fresh = w.request.noCache;
    if (!fresh) {
        if (const ImageLoader::State::Fitted* cached = s->memory.object(fitKey(url, w.request))) {
            answerLater(std::move(w.done), fittedResult(w, *cached, true));
            return;
        }
    }
    auto& list = s->inFlight[url];
    list.push_back(std::move(w));
    if (list.size() > 1)
        return; // rides on the load already under way
    start(s, url, fresh, packaged);
}
} // namespace

void ImageLoader::load(const ImageRequest& request, Done done)
{
    enqueue(state_, State::Waiter{request, std::move(done), false}, request.url);
}

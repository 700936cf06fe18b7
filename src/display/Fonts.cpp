#include "display/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QTextLayout>
#include <QThread>

namespace {

struct FaceSpec {
    const char* name;
    const char* family;
    QFont::Weight weight;
};

// Which family and weight stands behind each face name; the files come with the build.
constexpr FaceSpec kFaces[] = {
    {"standard-light", "Roboto", QFont::Light},
    {"standard-regular", "Roboto", QFont::Normal},
    {"standard-bold", "Roboto", QFont::Bold},
    {"option-light", "Open Sans", QFont::Light},
    {"option-regular", "Open Sans", QFont::Normal},
    {"option-bold", "Open Sans", QFont::Bold},
    {"special-font", "Dancing Script", QFont::Normal},
};

} // namespace

const QStringList& Fonts::faceNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto& f : kFaces)
            n << QString::fromLatin1(f.name);
        return n;
    }();
    return names;
}

Fonts::Fonts(DebugFn debug) : debug_(std::move(debug))
{
    // Until registered, every face names its family; the font database may still
    // find a system copy, and the fallback keeps text visible either way.
    for (const auto& f : kFaces)
        faces_.insert(QString::fromLatin1(f.name), Face{QString::fromLatin1(f.family), f.weight, -1});
}

// A family read on a thread: the faces' file results, taken by settle().
struct Fonts::Preparing {
    std::unique_ptr<QThread> thread;
    struct Result {
        QString face;
        QString path;
        int id = -1;
        QStringList families;
    };
    QList<Result> results;
};

Fonts::~Fonts()
{
    settle();
    for (int id : registered_)
        QFontDatabase::removeApplicationFont(id);
}

namespace {
QString faceFile(const QString& name, const QString& folder)
{
    for (const char* ext : {".ttf", ".otf"}) {
        const QString candidate = folder + QLatin1Char('/') + name + QLatin1String(ext);
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

// A packaged face is read where it lies in the program: Qt would copy it out first
// (about a third of a face's registration).
int addFace(const QString& path)
{
    const QResource packaged(path);
    if (packaged.isValid() && packaged.compressionAlgorithm() == QResource::NoCompression && packaged.size() > 0)
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(packaged.data()), packaged.size()));
    return QFontDatabase::addApplicationFont(path);
}
} // namespace

void Fonts::prepareInBackground(const QString& face)
{
    if (lazyFolder_.isEmpty() || preparing_ || !faces_.contains(face))
        return;
    preparing_ = std::make_unique<Preparing>();
    Preparing* p = preparing_.get();
    const QString family = faces_.value(face).family;
    for (const auto& spec : kFaces) {
        const QString name = QString::fromLatin1(spec.name);
        if (QLatin1String(spec.family) == family && faces_.value(name).appFontId < 0) {
            faces_[name].tried = true; // settle() takes or reports it
            p->results.append({name, faceFile(name, lazyFolder_), -1, {}});
        }
    }
    p->thread.reset(QThread::create([p] {
        for (auto& r : p->results) {
            if (r.path.isEmpty())
                continue;
            r.id = addFace(r.path);
            if (r.id >= 0)
                r.families = QFontDatabase::applicationFontFamilies(r.id);
        }
        (void)QFontDatabase::families(); // the system's font database, read once
    }));
    p->thread->start();
}

void Fonts::settle() const
{
    if (!preparing_)
        return;
    const std::unique_ptr<Preparing> p = std::move(preparing_);
    p->thread->wait();
    for (const auto& r : p->results) {
        Face& face = faces_[r.face];
        if (r.path.isEmpty()) {
            report(QStringLiteral("font file for \"%1\" missing in %2").arg(r.face, lazyFolder_));
        } else if (r.families.isEmpty()) {
            report(QStringLiteral("font file %1 could not be read").arg(r.path));
        } else {
            registered_ << r.id;
            made_.clear();
            emptyLines_.clear();
            face.appFontId = r.id;
            if (!r.families.contains(face.family))
                face.family = r.families.first();
        }
    }
}

bool Fonts::registerFace(const QString& name, const QString& folder) const
{
    Face& face = faces_[name];
    if (face.appFontId >= 0)
        return true;
    face.tried = true;
    const QString path = faceFile(name, folder);
    if (path.isEmpty()) {
        report(QStringLiteral("font file for \"%1\" missing in %2").arg(name, folder));
        return false;
    }
    const int id = addFace(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        report(QStringLiteral("font file %1 could not be read").arg(path));
        return false;
    }
    registered_ << id;
    made_.clear();
    emptyLines_.clear();
    face.appFontId = id;
    // Prefer the family the file itself names, when it is the expected one.
    if (!families.contains(face.family))
        face.family = families.first();
    return true;
}

int Fonts::registerFrom(const QString& folder)
{
    settle();
    int count = 0;
    for (const auto& spec : kFaces)
        if (registerFace(QString::fromLatin1(spec.name), folder))
            ++count;
    return count;
}

void Fonts::registerWhenUsed(const QString& folder)
{
    lazyFolder_ = folder;
}

void Fonts::ensureFamily(const QString& name) const
{
    if (lazyFolder_.isEmpty())
        return;
    settle();
    const Face& wanted = faces_[name];
    if (wanted.tried || wanted.appFontId >= 0)
        return;
    // A family's weights go together: the bold of a regular face is its bold file.
    const QString family = wanted.family;
    for (const auto& spec : kFaces)
        if (QLatin1String(spec.family) == family)
            registerFace(QString::fromLatin1(spec.name), lazyFolder_);
}

bool Fonts::isKnown(const QString& face) const { return faces_.contains(face); }

QString Fonts::resolve(const QString& face) const
{
    if (faces_.contains(face))
        return face;
    if (!reportedUnknown_.contains(face)) {
        reportedUnknown_ << face;
        report(QStringLiteral("unknown font face \"%1\", using \"%2\"").arg(face, fallbackFace()));
    }
    return fallbackFace();
}

QFont Fonts::font(const QString& face, int pixelSize, bool bold, bool italic) const
{
    const QString name = resolve(face);
    ensureFamily(name);
    pixelSize = qMax(1, pixelSize);
    const Key key{name, pixelSize, bold, italic};
    if (const auto it = made_.constFind(key); it != made_.cend())
        return *it;
    const Face& f = faces_[name];
    QFont font(f.family);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : f.weight);
    font.setItalic(italic);
    // Unhinted outlines keep advances the same at every scale, so text laid out in
    // base units lines up when drawn at display resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    made_.insert(key, font);
    return font;
}

double Fonts::emptyLineHeight(const QFont& font) const
{
    if (const auto it = emptyLines_.constFind(font); it != emptyLines_.cend())
        return *it;
    QTextLayout layout(QString(), font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    layout.endLayout();
    const double h = line.height();
    emptyLines_.insert(font, h);
    return h;
}

void Fonts::report(const QString& message) const
{
    if (debug_)
        debug_(message);
}

#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The app's seven embedded font faces, registered with Qt's font database from the
// packaged font files. One registry per app instance: it owns its registrations and
// removes them again when it goes.
class Fonts {
public:
    using DebugFn = std::function<void(const QString& message)>;

    // The seven face names that text formats may use.
    static const QStringList& faceNames();
    static QString fallbackFace() { return QStringLiteral("standard-regular"); }
    // Where the build packages the font files (a resource folder).
    static QString packagedFolder() { return QStringLiteral(":/assets/fonts"); }

    explicit Fonts(DebugFn debug = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Registers every face whose file (face name + ".ttf" or ".otf") is in the folder.
    // Returns how many of the seven were registered; a missing or broken file is
    // reported and its face falls back.
    int registerFrom(const QString& folder = packagedFolder());
    // The same, each family when a text first asks for one of its faces (reading the
    // files and the font database costs the start more than anything else it does).
    void registerWhenUsed(const QString& folder = packagedFolder());
    // With registerWhenUsed: reads the family of `face` (and the font database) on a
    // thread of its own now, while the caller goes on; the first text that needs a
    // font waits for it (the font database is thread-safe).
    void prepareInBackground(const QString& face);
    // How many faces are registered now.
    int registeredCount() const
    {
        settle();
        return int(registered_.size());
    }

    void setDebug(DebugFn debug) { debug_ = std::move(debug); }

    bool isKnown(const QString& face) const;
    // The face as given when it is one of the seven, else the fallback face (with one
    // debug message per unknown name).
    QString resolve(const QString& face) const;

    // The font for a face at a pixel size. `bold` picks the bold weight of the face's
    // family, `italic` its slanted style.
    QFont font(const QString& face, int pixelSize, bool bold = false, bool italic = false) const;
    // The height of the one line an empty text has in this font, as a text layout with
    // its leading included gives it; measured once per font.
    double emptyLineHeight(const QFont& font) const;

private:
    struct Face {
        QString family; // family name in the font database
        QFont::Weight weight = QFont::Normal;
        int appFontId = -1;
        bool tried = false;
    };
    void report(const QString& message) const;
    // Registers one face's file; false (reported) when it is missing or unreadable.
    bool registerFace(const QString& name, const QString& folder) const;
    // With registerWhenUsed: the faces of this face's family, once.
    void ensureFamily(const QString& name) const;

    // Waits for prepareInBackground's thread and takes its registrations.
    void settle() const;

    mutable QHash<QString, Face> faces_;
    mutable QList<int> registered_;
    QString lazyFolder_; // set by registerWhenUsed
    struct Preparing;
    mutable std::unique_ptr<Preparing> preparing_;
    DebugFn debug_;
    mutable QStringList reportedUnknown_;
    // Fonts handed out, by face and style: copies share Qt's font data, and with it the
    // font engine it looked up, so a text's font costs no font-database lookup.
    struct Key {
        QString face;
        int pixelSize;
        bool bold;
        bool italic;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.face, k.pixelSize, k.bold, k.italic);
        }
    };
    mutable QHash<Key, QFont> made_;
    mutable QHash<QFont, double> emptyLines_;
};

#pragma once

#include "platform/KeyValueStore.h"

#include <functional>

// The key-value store on disk: an INI file ("settings.ini") in the data folder, in
// QSettings' INI layout ([strings] and [bools]; earlier builds wrote it with
// QSettings). Values live in memory until save(), which writes a whole new file
// beside the old one and renames it over it, so a write cut short leaves the old
// values; a save that changes nothing writes nothing. The store reads and writes the
// file itself: no lock file, so a lock left by a killed process can't stall a start
// (leftovers of earlier runs are cleared when the store opens). A missing or
// unreadable file, and a value that isn't a text or a truth value, read as absent.
// Documents are files of their own beside it, written the same way.
class SettingsStore final : public KeyValueMap {
public:
    explicit SettingsStore(QString dataDir);

    bool save() override;
    bool writeDocument(const QString& name, const QByteArray& content) override;
    std::optional<QByteArray> document(const QString& name) const override;

    QString filePath() const { return path_; }
    // False when the file existed but could not be read; it is kept aside as
    // "<file>.corrupt" at the next save.
    bool loadedCleanly() const { return clean_; }
    // Runs after the new file is written and before it replaces the old one;
    // returning false stops there, as a crash would (tests).
    void setBeforeRenameHook(std::function<bool()> hook) { beforeRename_ = std::move(hook); }

    // The INI text of the values, as QSettings would write it.
    QByteArray iniText() const;

private:
    void load();
    void clearLeftovers();
    bool writeReplacing(const QString& path, const QByteArray& content);

    QString dir_;
    QString path_;
    bool clean_ = true;
    std::optional<QByteArray> onDisk_; // the values' INI text as the file has it, when known
    std::function<bool()> beforeRename_;
};

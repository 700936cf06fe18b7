#pragma once

#include "platform/KeyValueStore.h"

#include <functional>

// The key-value store on disk: a QSettings (INI) file in the data folder. Values
// live in memory until save(), which writes a whole new file beside the old one
// and renames it over it, so a write cut short leaves the old values. A missing
// or unreadable file, and a value that isn't a text or a truth value, read as absent.
class SettingsStore final : public KeyValueMap {
public:
    explicit SettingsStore(QString dataDir);

    bool save() override;

    QString filePath() const { return path_; }
    // False when the file existed but could not be read; it is kept aside as
    // "<file>.corrupt" at the next save.
    bool loadedCleanly() const { return clean_; }
    // Runs after the new file is written and before it replaces the old one;
    // returning false stops there, as a crash would (tests).
    void setBeforeRenameHook(std::function<bool()> hook) { beforeRename_ = std::move(hook); }

private:
    void load();

    QString dir_;
    QString path_;
    bool clean_ = true;
    std::function<bool()> beforeRename_;
};

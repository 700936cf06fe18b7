#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

// The device's key-value preference store: strings and booleans, written to disk
// only by save(). A value of the other type reads as absent.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
    // Writes everything set so far; false when the write failed (the old file stays).
    virtual bool save() = 0;

    // A document kept whole beside the values (the raw configuration answer): big,
    // written at once and only when its content changed, so saving the values never
    // rewrites it. `name` is a plain file name ("config.json"). False when the
    // write failed (the old document stays).
    virtual bool writeDocument(const QString& name, const QByteArray& content) = 0;
    virtual std::optional<QByteArray> document(const QString& name) const = 0;
};

// Secrets (password, web token). Kept in the platform keyring where one answers,
// else in memory for this run only; never in the settings file.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    // True when values survive a restart.
    virtual bool persistent() const = 0;
};

// The values of a key-value store as they are in memory, with the typed reads; the
// stores differ only in how they save.
class KeyValueMap : public KeyValueStore {
public:
    std::optional<QString> string(const QString& key) const override
    {
        const auto it = values_.constFind(key);
        if (it == values_.constEnd() || it->typeId() != QMetaType::QString)
            return std::nullopt;
        return it->toString();
    }
    std::optional<bool> boolean(const QString& key) const override
    {
        const auto it = values_.constFind(key);
        if (it == values_.constEnd() || it->typeId() != QMetaType::Bool)
            return std::nullopt;
        return it->toBool();
    }
    void setString(const QString& key, const QString& value) override { values_.insert(key, value); }
    void setBool(const QString& key, bool value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }
    bool contains(const QString& key) const override { return values_.contains(key); }

protected:
    QHash<QString, QVariant> values_;
};

// In-memory stores: the test fakes, and the fallback secure store.
class MemoryKeyValueStore final : public KeyValueMap {
public:
    bool save() override
    {
        ++saves_;
        return !failSaves_;
    }
    bool writeDocument(const QString& name, const QByteArray& content) override
    {
        if (documents_.value(name) == content && documents_.contains(name))
            return true;
        ++documentWrites_;
        documents_.insert(name, content);
        return true;
    }
    std::optional<QByteArray> document(const QString& name) const override
    {
        const auto it = documents_.constFind(name);
        return it == documents_.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }

    int saves() const { return saves_; }
    // Writes that changed a document.
    int documentWrites() const { return documentWrites_; }
    void setFailSaves(bool fail) { failSaves_ = fail; }
    QHash<QString, QVariant>& raw() { return values_; }

private:
    int saves_ = 0;
    int documentWrites_ = 0;
    bool failSaves_ = false;
    QHash<QString, QByteArray> documents_;
};

class MemorySecureStore final : public SecureStore {
public:
    std::optional<QString> read(const QString& key) const override
    {
        const auto it = values_.constFind(key);
        if (it == values_.constEnd())
            return std::nullopt;
        return *it;
    }
    void write(const QString& key, const QString& value) override { values_.insert(key, value); }
    void remove(const QString& key) override { values_.remove(key); }
    bool persistent() const override { return false; }

private:
    QHash<QString, QString> values_;
};

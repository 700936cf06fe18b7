// The stored settings file as a start reads it: the store, then the settings and user
// state the app takes from it (texts, truth values, the JSON maps kept as texts).
// What the store writes back it must read as the same values.
#include "FuzzSupport.h"

#include "platform/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* dir = new QTemporaryDir; // never destroyed, as the application
    const QString folder = dir->path();
    write(folder + QStringLiteral("/settings.ini"), Fuzz::bytes(data, size));

    SettingsStore store(folder);
    const QByteArray written = store.iniText();
    AppConfig config;
    Helper helper(config);
    MemorySecureStore secrets;
    Defaults defaults(store, secrets, helper);
    defaults.restore();

    write(folder + QStringLiteral("/settings.ini"), written);
    if (SettingsStore(folder).iniText() != written)
        std::abort(); // what the store writes it reads back otherwise
    return 0;
}

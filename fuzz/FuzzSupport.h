#pragma once

#include "Startup/AppConfig.h"
#include "Startup/Defaults.h"
#include "Startup/Helper.h"
#include "display/Fonts.h"
#include "platform/KeyValueStore.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a headless application (fonts and text layout need
// one), quiet Qt logging, and the input cut into parts at NUL bytes. FuzzApp.h has the
// whole app for the targets that feed the screen engine.
namespace Fuzz {

// Never destroyed: the fuzzer leaves through exit(), after Qt's thread storage has gone.
inline void startApplication()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QT_LOGGING_RULES="default.debug=true" shows the app's debug lines when looking into a target.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

// The app's faces, registered once (for targets that lay text out).
inline const Fonts& fonts()
{
    static Fonts* registered = [] {
        startApplication();
        auto* f = new Fonts([](const QString&) {});
        f->registerFrom();
        return f;
    }();
    return *registered;
}

// The stored settings of a first start, in memory.
struct Settings {
    AppConfig config;
    Helper helper{config};
    MemoryKeyValueStore store;
    MemorySecureStore secrets;
    Defaults defaults{store, secrets, helper};
    Settings() { defaults.restore(); }
};

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input's parts, split at NUL bytes; always `count` of them (missing ones empty).
inline QList<QByteArray> parts(const uint8_t* data, size_t size, int count)
{
    QList<QByteArray> out = bytes(data, size).split('\0');
    while (out.size() > count) {
        out[count - 1] += '\0' + out.takeLast();
    }
    while (out.size() < count)
        out.append(QByteArray());
    return out;
}

} // namespace Fuzz

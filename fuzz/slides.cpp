// A slideshow's answer, as the demo's offers screen gets it twice: its fixed slideshow
// under the header bar and a slideshow element (every slides request gets the input).
#include "FuzzApp.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::App::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray screen = [] {
        QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/views/screen.27.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Fuzz::App& a = Fuzz::App::instance();
    a.answer(Fuzz::App::view(QStringLiteral("slides")), Fuzz::bytes(data, size));
    a.fakes().http->onVars({{QStringLiteral("view"), QStringLiteral("screen")}, {QStringLiteral("id"), QStringLiteral("27")}},
                           FakeAnswer::json(screen));
    a.open(QStringLiteral("screen"), QStringLiteral("27"), QStringLiteral("13"));
    a.run(3000);
    a.home();
    return 0;
}

// A slideshow's answer, as the demo's offers screen gets it twice: its fixed slideshow
// under the header bar and a slideshow element (every slides request gets the input).
#include "FuzzApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App::instance().feed(Fuzz::App::view(QStringLiteral("slides")), Fuzz::bytes(data, size),
                               QStringLiteral("screen"), QStringLiteral("27"), QStringLiteral("13"), {}, 3000);
    return 0;
}

// An element screen's answer as the screen engine takes it and the element layout
// reads it: the element list, each element's records, the views made by class name,
// laid out when first shown.
#include "FuzzApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App::instance().feed(
        [](const HttpRequest& r) {
            return r.var(QStringLiteral("view")) == QLatin1String("screen") && r.var(QStringLiteral("task")).isEmpty();
        },
        Fuzz::bytes(data, size), QStringLiteral("screen"), QStringLiteral("9"), QStringLiteral("1"));
    return 0;
}

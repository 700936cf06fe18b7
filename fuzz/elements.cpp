// An element screen's answer as the screen engine takes it and the element layout
// reads it: the element list, each element's records, the views made by class name,
// laid out when first shown.
#include "FuzzApp.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::App::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App& a = Fuzz::App::instance();
    a.answer([](const HttpRequest& r) { return r.var(QStringLiteral("view")) == QLatin1String("screen") && r.var(QStringLiteral("task")).isEmpty(); },
             Fuzz::bytes(data, size));
    a.open(QStringLiteral("screen"), QStringLiteral("9"), QStringLiteral("1"));
    a.run(1500);
    a.home();
    return 0;
}

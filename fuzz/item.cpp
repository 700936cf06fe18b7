// An item's answer as the item page of the preset reads it (the first byte picks the
// page: news, video, promotion, promotion rows, call to action, facts, alert, zoom).
#include "FuzzApp.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::App::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App& a = Fuzz::App::instance();
    QByteArray input = Fuzz::bytes(data, size);
    Record page;
    page.set(QStringLiteral("item_view"),
             Fuzz::pick(input, {QStringLiteral("news"), QStringLiteral("newsVideo"), QStringLiteral("promo"),
                                QStringLiteral("promorows"), QStringLiteral("cta"), QStringLiteral("infobox"),
                                QStringLiteral("alert"), QStringLiteral("zoom")}));
    a.answer(Fuzz::App::view(QStringLiteral("item")), input);
    a.open(QStringLiteral("item"), QStringLiteral("9"), QStringLiteral("24"), page);
    a.run(1500);
    a.home();
    return 0;
}

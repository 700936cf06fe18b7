// An item's answer as the item page of the preset reads it (the first byte picks the
// page: news, video, promotion, promotion rows, call to action, facts, alert, zoom).
#include "FuzzApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = Fuzz::bytes(data, size);
    Record page;
    page.set(QStringLiteral("item_view"),
             Fuzz::pick(input, {QStringLiteral("news"), QStringLiteral("newsVideo"), QStringLiteral("promo"),
                                QStringLiteral("promorows"), QStringLiteral("cta"), QStringLiteral("infobox"),
                                QStringLiteral("alert"), QStringLiteral("zoom")}));
    Fuzz::App::instance().feed(Fuzz::App::view(QStringLiteral("item")), input, QStringLiteral("item"),
                               QStringLiteral("9"), QStringLiteral("24"), page);
    return 0;
}

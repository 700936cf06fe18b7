// An item list's answer (its first page) as the list screen reads it, with the rows
// of a list layout the first byte picks.
#include "FuzzApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = Fuzz::bytes(data, size);
    Record layout;
    layout.set(QStringLiteral("itemlist_view"),
               Fuzz::pick(input, {QStringLiteral("news"), QStringLiteral("promorow"), QStringLiteral("flyer"),
                                  QStringLiteral("flyer2"), QStringLiteral("flyer3"), QStringLiteral("promo"),
                                  QStringLiteral("promo2"), QStringLiteral("promo3")}));
    layout.set(QStringLiteral("load_adv"), QStringLiteral("1"));
    Fuzz::App::instance().feed(Fuzz::App::view(QStringLiteral("itemlist")), input, QStringLiteral("itemlist"),
                               QStringLiteral("9"), QStringLiteral("41"), layout);
    return 0;
}

// The favourites check answer as the favourites screen reads it.
#include "FuzzSupport.h"

#include "Startup/Datas.h"
#include "Startup/SystemResponses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto answer = Record::parse(Fuzz::bytes(data, size));
    if (!answer)
        return 0;
    const FavoritesCheckResponse check = FavoritesCheckResponse::from(*answer);
    (void)check.anyOutdated();
    // The keys the outdated ids name in the store.
    for (const QJsonValue& id : check.outdatedItems)
        (void)Datas::favoriteKey(QStringLiteral("item"), Loose::text(id).trimmed());
    for (const QJsonValue& id : check.outdatedCategories)
        (void)Datas::favoriteKey(QStringLiteral("itemlist"), Loose::text(id).trimmed());
    return 0;
}

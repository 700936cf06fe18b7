// The notifications answer as the notifications screen and its rows read it.
#include "FuzzSupport.h"

#include "Startup/SystemResponses.h"
#include "views/user/NotificationRow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto answer = Record::parse(Fuzz::bytes(data, size));
    if (!answer)
        return 0;
    const NotificationListResponse list = NotificationListResponse::from(*answer);
    for (const QJsonValue& v : list.contents) {
        const Record entry(v.toObject());
        (void)NotificationEntry::id(entry);
        (void)entry.str(QStringLiteral("scheduled_date"));
        const Record content = entry.record(QStringLiteral("content_params"));
        for (const char* key : {"title", "subtitle", "content_image"})
            (void)content.str(QLatin1String(key));
        // An entry read as a preset: the row's colours from whatever it holds.
        (void)NotificationRow::coloursOf(entry);
    }
    return 0;
}

// A server record and the loose reads every view makes of it.
#include "FuzzSupport.h"

#include "runtime/Json.h"

// Runs each field through the same conversions whatever JSON type it holds, so a text reader also
// meets numbers, objects and lists. Results are dropped: the target only looks for reads that
// crash or misbehave.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto record = Record::parse(Fuzz::bytes(data, size));
    if (!record)
        return 0;
    for (const QString& key : record->keys()) {
        const QJsonValue v = record->value(key);
        (void)Loose::text(v);
        (void)Loose::number(v);
        (void)Loose::flag(v);
        (void)Loose::isEmpty(v);
        (void)Loose::integer(v);
        (void)Loose::colour(v);
        (void)Loose::atLeastOne(v);
        (void)Loose::equals(v, QJsonValue(QStringLiteral("INH")));
        (void)record->str(key);
        (void)record->num(key);
        (void)record->deviceStr(key, true);
        // Asked for without checking that the value is an object, as is the list below.
        const Record nested = record->record(key);
        for (const QString& inner : nested.keys())
            (void)nested.str(inner);
        for (const QJsonValue& item : record->list(key))
            (void)Loose::text(item);
    }
    return 0;
}

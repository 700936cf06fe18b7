// App links as codes, pushes and pages carry them: the link text of a tapped target,
// the record, its API call (on the server's origin and off it, with and without the
// stored user), and the web address a scanned text holds.
#include "FuzzSupport.h"

#include "Startup/AppLinks.h"
#include "Startup/Scan.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    (void)Scan::containsAddress(text);
    (void)Scan::addressIn(text);
    Fuzz::Settings settings;
    for (const QString& link : {text, AppLinks::fromHyperlink(text).value_or(QString())}) {
        const std::optional<Record> record = AppLinks::parse(link);
        if (!record)
            continue;
        (void)AppLinks::apiCall(*record, settings.config, nullptr);
        (void)AppLinks::apiCall(*record, settings.config, &settings.defaults);
        (void)AppLinks::settingsScreen(*record);
    }
    return 0;
}

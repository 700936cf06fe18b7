// The start-up answers as Conf takes them: configuration, user texts and style sheet
// (three parts, NUL-separated), applied to the stored settings, then read the way the
// services read them.
#include "FuzzSupport.h"

#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "display/StyleSheet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> in = Fuzz::parts(data, size, 3);
    Fuzz::Settings settings;
    Conf conf;
    if (!conf.apply(in[0], in[1], in[2], 1700000000000, settings.defaults))
        return 0;
    for (const QString& key : conf.Language.keys())
        (void)conf.userText(key);
    (void)conf.userText(QStringLiteral("OK"));
    for (const QString& id : conf.Presets.keys())
        (void)Helper::mergePresets(conf.Params, conf.preset(id));
    (void)conf.preset(conf.HomeScreenParams.str(QStringLiteral("preset")));
    (void)StyleSheet::parse(conf.mainStyleSheet);
    return 0;
}

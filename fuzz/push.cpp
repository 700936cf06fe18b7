// A push payload as the app takes it: in the foreground, in the background, or
// tapped (the first byte picks), then the toast or the notification screen it opens.
#include "FuzzApp.h"

#include "platform/Push.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App& a = Fuzz::App::instance();
    QByteArray input = Fuzz::bytes(data, size);
    const QString how = Fuzz::pick(input, {QStringLiteral("foreground"), QStringLiteral("background"), QStringLiteral("tapped")});
    a.resetAnswers();
    a.fakes().push->inject(input, how == QLatin1String("tapped") ? QStringLiteral("background") : how,
                           how == QLatin1String("tapped"));
    a.run(1500);
    a.home();
    return 0;
}

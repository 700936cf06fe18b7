// Messages pages post through the web view (after the first NUL: the origin and page
// address they come from): the sender check, the text read as a record, its action's
// field check, the callback name and the answer script written for it, and the report
// with its credentials masked.
#include "FuzzSupport.h"

#include "Startup/AppConfig.h"
#include "Startup/WebBridge.h"
#include "Startup/WebPages.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> in = Fuzz::parts(data, size, 2);
    const QString text = QString::fromUtf8(in[0]);
    const QString from = QString::fromUtf8(in[1]);
    const QString root = AppConfig().DOMAIN_ROOT;
    (void)WebPages::serverOrigin(from, root);
    (void)WebPages::serverPage(QUrl(from), root);
    (void)WebBridge::maskedReport(text);
    const std::optional<QJsonObject> message = WebBridge::parse(text);
    if (!message)
        return 0;
    // The seeds name every action; the fuzzer finds the rest.
    (void)WebBridge::fieldProblem(message->value(QStringLiteral("action")).toString(), *message);
    const QString callback = message->value(QStringLiteral("callback")).toString();
    if (WebBridge::callbackName(callback))
        (void)WebBridge::answerScript(callback, message->value(QStringLiteral("params")));
    return 0;
}

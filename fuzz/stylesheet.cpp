// A style sheet as the server sends it, and the rules the HTML reader asks for.
#include "FuzzSupport.h"

#include "display/StyleSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const StyleSheet sheet = StyleSheet::parse(QString::fromUtf8(Fuzz::bytes(data, size)), [](const QString&) {});
    for (const QString& selector : sheet.selectors()) {
        TextFormat format;
        sheet.style(selector).applyTo(format);
    }
    for (const char* tag : {"body", "p", "a", "strong", "h1", "ul", "li", ".note"})
        (void)sheet.style(QString::fromLatin1(tag));
    return 0;
}

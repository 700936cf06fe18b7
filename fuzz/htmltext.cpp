// Server HTML (after the first NUL: a style sheet for it) read into a text document
// and laid out, as a text field shows it.
#include "FuzzSupport.h"

#include "display/HtmlText.h"
#include "display/StyleSheet.h"
#include "display/TextLayout.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> in = Fuzz::parts(data, size, 2);
    const QString html = QString::fromUtf8(in[0]);
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(QString::fromUtf8(in[1])));
    TextFormat base;
    base.size = 14;
    for (const bool multiline : {true, false}) {
        TextLayout layout(Fuzz::fonts());
        layout.setMultiline(multiline);
        layout.setWordWrap(true);
        layout.setWidth(360);
        layout.setHtml(html, base, sheet);
        (void)layout.textHeight();
        (void)layout.plainText();
    }
    (void)HtmlText::decodeEntities(html);
    return 0;
}

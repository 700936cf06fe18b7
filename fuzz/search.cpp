// The text the search page posts, as the search row decodes it: whatever comes, the
// result is well-formed text that the request can encode.
#include "FuzzSupport.h"

#include "platform/Http.h"
#include "views/user/search_row.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = search_row::decode(QString::fromUtf8(Fuzz::bytes(data, size)));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            std::abort(); // a lone surrogate got through
    }
    (void)encodeFormVars({{QStringLiteral("search"), text}});
    return 0;
}

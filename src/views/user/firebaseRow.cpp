/*
 * Lays out one text field that reports how the analytics back end stands. layout() asks
 * backEndText() for the words, which is either a fixed message or the running options with the key
 * masked.
 */
#include "views/user/firebaseRow.h"

#include "Initialize.h"
#include "display/TextField.h"
#include "platform/Analytics.h"

#include <algorithm>

QString firebaseRow::maskedKey(const QString& key)
{
    if (key.isEmpty())
        return {};
    // The mask's length says nothing of the key's.
    const qsizetype shown = std::min<qsizetype>(4, key.size() / 4);
    // A key of 39 characters shows its last 4, one of 10 shows 10 / 4 = 2 and one of 3 shows none.
    return QString(8, QChar(0x2022)) + key.right(shown);
}

QString firebaseRow::backEndText() const
{
    Analytics* analytics = app_.platform().analytics.get();
    if (!analytics)
        return NotSupported;
    if (analytics->initialiseBackEnd() == Analytics::BackEnd::Failed)
        return CheckConfiguration;
    std::optional<AnalyticsOptions> options = analytics->backEndOptions();
    if (!options)
        return CheckConfiguration;
    // Masked in the local copy before text() is called, so the text is built from the masked key.
    options->apiKey = maskedKey(options->apiKey);
    return options->text();
}

void firebaseRow::layout()
{
    prepareInfo({}, {"Firebase_TF"});
    const double p = padding, W = row_width;
    double offset = 2 * p;
    if (const auto text = field("Firebase_TF")) {
        text->setX(p);
        text->setWidth(W - 2 * p);
        text->setText(backEndText());
        text->setY(offset);
        offset += text->height() + 2 * p;
    } else {
        offset += 2 * p;
    }
    finishInfo(offset);
}

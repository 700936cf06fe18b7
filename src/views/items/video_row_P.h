#pragma once

#include "views/items/ItemPart.h"

// A link row for a video (or any file) of an item page: up to three lines (title,
// subtitle, counter) in the template's own fonts, recoloured from the page that holds
// it, an optional icon and the app's right chevron. A tap records "Download Attachment"
// and opens externalUrl in the browser; a row without one opens nothing.
class video_row_P : public ItemPart {
public:
    explicit video_row_P(Initialize& app);
    QString kind() const override { return QStringLiteral("video_row_P"); }

    std::weak_ptr<Node> parentContainer; // the page whose colours it takes
    QString icon;                        // path under the server base URL; "" none
    QString title;
    QString subtitle;
    QString counter_text;
    QString externalUrl;

protected:
    void layOut() override;
};

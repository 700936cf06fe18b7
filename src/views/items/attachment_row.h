#pragma once

#include "views/items/ItemPart.h"

// One downloadable attachment of an item: the icon pack's attachment icon, the title
// and the download counter centred in the row over a divider. A tap records
// "Download Attachment" and opens the file in the browser.
class attachment_row : public ItemPart {
public:
    explicit attachment_row(Initialize& app);
    QString kind() const override { return QStringLiteral("attachment_row"); }

    QString externalUrl;  // the server base URL + the attachment's link
    QString title;
    QString counter_text; // hits + " " + ITEM_DOWNLOADS
    // Set by some creators; the row does not read them.
    QString subtitle;
    QString icon;
    double opacity = 1;
    std::weak_ptr<Node> parentContainer;

protected:
    void layOut() override;
};

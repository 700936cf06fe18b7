#pragma once

#include "display/StyleSheet.h"
#include "views/elements/LinkElement.h"

class TextField;

// A full-width block of editorial text (elements of type "2"), in the height the server
// gives (element_height, on tablets element_height_t also when empty). Top to bottom: a
// leading image across the width (imgContainerBox), a titles image above, left or right of
// the titles (imageContainer, its authored size the image's), title and subtitle
// (itemTitleTF, itemSubtitleTF), an HTML text before (textBeforeTF), a link line with its
// subtitle and icon (itemLinkTF, itemLinkSubtitleTF, iconContainer) and an HTML text after
// (textAfterTF). Everything below the leading image is centred in the rest of the height.
//
// With a link line the element navigates like a link element (it can always go back, no
// screen parameters); its tap area (CTA_button) is the link block (full_box_linked "0") or
// the whole element, which then lies above the HTML texts and takes their taps too. Links
// in the HTML texts go to Helper::parseHyperlink ("appdata=" app links, outside addresses)
// wherever the tap area leaves them uncovered. Drawn from a render cache.
class textualRow : public LinkElement {
public:
    explicit textualRow(Initialize& app) : LinkElement(app, QStringLiteral("textualRow")) {}

    TextFormat TXF4; // the secondary format (link subtitle, suggested-height label)
    QString TXF4color;
    double leadingH = 0; // the leading image's height (0 without one)
    double nextY = 0;    // the content's running position, then its height
    double linkH = 0;    // the link block's height
    double offset = 0;   // how far the content moved down to be centred
    unsigned countH = 0; // content blocks shown
    StyleSheetPtr htmlStyle;

protected:
    void layout() override;

private:
    // `key` as HTML in the field, its links followed; the field goes when the text is empty.
    std::shared_ptr<TextField> showHtml(const char* field, const char* key);
};

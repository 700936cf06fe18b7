/*
 * Lays out a row of titles, HTML texts, a link line and images, using the template's fields and
 * the server's parameters. layout() first sets formats, style sheet and colours, then stacks the
 * shown parts from y 0, with nextY as the running bottom edge. Parts without content are removed
 * and their pointers become null, which later steps test. Only then is the stack moved to its
 * centred place, so the tap area, which needs final positions, comes after that.
 */
#include "views/elements/TextualRow.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/elements/ElementHtmlStyleSheet.h"

#include <algorithm>
#include <cmath>

// Fills an HTML field, or removes it when its parameter is empty. The caller places the returned
// field; nullptr means it must leave no gap for it.
std::shared_ptr<TextField> textualRow::showHtml(const char* name, const char* key)
{
    const auto f = field(name);
    if (!f)
        return nullptr;
    if (TypeParams.isEmpty(QLatin1String(key))) {
        removeChild(f);
        return nullptr;
    }
    f->setHtmlText(Helper::removeDelimiters(TypeParams.str(QLatin1String(key))));
    app_.helper().followTextLinks(*f, parentScreen());
    return f;
}

void textualRow::layout()
{
    useRenderCache();
    TapFilter::useTouchPoints(app_);
    const ElementStyle s = style();
    const double p = indent();

    // Formats: the titles take element_titles_align (left when empty).
    const QString alignName = TypeParams.isEmpty(QStringLiteral("element_titles_align"))
                                  ? QStringLiteral("left")
                                  : TypeParams.str(QStringLiteral("element_titles_align"));
    // A name that is no known alignment also falls back to left.
    const TextAlign titlesAlign = textAlignFromName(alignName).value_or(TextAlign::Left);
    formatField(s, "itemTitleTF", QStringLiteral("element_title"), TXF1, TXF1color);
    formatField(s, "itemSubtitleTF", QStringLiteral("element_subtitle"), TXF2, TXF2color);
    // The alignment is set after formatField() has had both formats, so they are applied to the
    // fields again below.
    TXF1.align = TXF2.align = titlesAlign;
    if (const auto f = field("itemTitleTF"))
        ElementStyle::applyFormat(*f, TXF1);
    if (const auto f = field("itemSubtitleTF"))
        ElementStyle::applyFormat(*f, TXF2);
    formatField(s, "itemLinkTF", QStringLiteral("element_primary"), TXF3, TXF3color);
    formatField(s, "itemLinkSubtitleTF", QStringLiteral("element_secondary"), TXF4, TXF4color);
    // These two are throwaways: the label takes the title's colour later on, once the colours are
    // resolved.
    TextFormat labelFormat;
    QString labelColour;
    formatField(s, "suggestedHeightTF", QStringLiteral("element_secondary"), labelFormat, labelColour);
    const auto before = field("textBeforeTF");
    Initialize* app = &app_;
    // Built after the alignment is in TXF1, and given to both HTML fields before showHtml() fills
    // them.
    htmlStyle = std::make_shared<const StyleSheet>(ElementHtmlStyleSheet::build(
        s, TXF1, before ? before->defaultTextFormat() : TextFormat(),
        [app](const QString& text) { app->debug(QStringLiteral("application"), text); }));
    for (const char* name : {"textBeforeTF", "textAfterTF"})
        if (const auto f = field(name))
            f->setStyleSheet(htmlStyle);

    resolveColours(s);
    baseColor = TXF1.color;
    tintBackground();
    if (const auto label = field("suggestedHeightTF"))
        label->setTextColor(baseColor);

    row_width = baseW();
    row_height = serverHeight();
    const double W = row_width, H = row_height;
    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer"))) {
        bkg->setWidth(W);
        bkg->setHeight(H);
    }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(W);
        div->setPosition(W / 2, H);
    }
    const char* column[] = {"itemTitleTF", "itemSubtitleTF", "textBeforeTF", "itemLinkTF", "itemLinkSubtitleTF",
                            "textAfterTF"};
    // Every field starts with a margin of 2p on both sides: W 400 and p 10 give x 20 and width
    // 360. A titles image or an icon narrows some of them later.
    for (const char* name : column)
        if (const auto f = field(name)) {
            f->setX(2 * p);
            f->setWidth(W - 4 * p);
        }
    if (const auto label = field("suggestedHeightTF"))
        label->setX(W - label->width() - p);
    dividers({"rowDiv"});

    Loaders* loaders = app_.get<Loaders>();
    nextY = 0;
    linkH = 0;

    // The leading image, across the width at the top; it doesn't move the content.
    leadingH = 0;
    // leadingH stays 0 without a path or a box, and the content is then centred in the whole row.
    const QString leading = TypeParams.deviceStr(QStringLiteral("element_leading_image"), tablet());
    if (const NodePtr box = child(QStringLiteral("imgContainerBox"))) {
        if (leading.isEmpty()) {
            removeChild(box);
        } else {
            leadingH = serverSize(TypeParams.device(QStringLiteral("element_leading_image_height"), tablet()));
            const NodePtr holder = transparentBox(QStringLiteral("leadingImageClip"), W, leadingH);
            box->addChild(holder);
            if (loaders)
                loaders->loadImage(serverUrl(leading), 0.5, holder, W, leadingH, leading,
                                   TypeParams.str(QStringLiteral("element_leading_image_scale")),
                                   TypeParams.str(QStringLiteral("element_leading_image_vAlign")),
                                   TypeParams.str(QStringLiteral("element_leading_image_hAlign")));
        }
    }

    // The titles image: above the titles, or beside them.
    const auto title = field("itemTitleTF");
    const auto subtitle = field("itemSubtitleTF");
    NodePtr image = child(QStringLiteral("imageContainer"));
    // The template's size, taken before the box is removed or a picture is loaded into it.
    const double Gw = image ? image->width() : 0;
    const double Gh = image ? image->height() : 0;
    const QString titlesImage = TypeParams.str(QStringLiteral("element_titles_image"));
    if (image && titlesImage.isEmpty()) {
        removeChild(image);
        // Cleared so that the height check and the final move below skip the removed box.
        image = nullptr;
    }
    if (image) {
        image->setY(nextY);
        if (loaders)
            loaders->loadImage(serverUrl(titlesImage), 0.5, image, Gw, Gh, {},
                               TypeParams.str(QStringLiteral("element_titles_image_scale")),
                               TypeParams.str(QStringLiteral("element_titles_image_vAlign")),
                               TypeParams.str(QStringLiteral("element_titles_image_hAlign")));
        const QString position = TypeParams.str(QStringLiteral("element_titles_image_position"));
        // Makes room for the image. With W 400, p 10 and Gw 80 the titles shrink from 360 to 275.
        // On the left the image is at 20 and the titles start at 110; on the right the titles end
        // at 295 and the image starts at 300.
        const auto besideTitles = [&](double shift) {
            for (const auto& f : {title, subtitle})
                if (f) {
                    f->setX(f->x() + shift);
                    f->setWidth(f->width() - Gw - 0.5 * p);
                }
        };
        // Only "top" pushes the titles down. For any other position they start level with the
        // image, and an unknown one leaves the image's x and the titles as they are.
        if (position == QLatin1String("top")) {
            image->setX((W - Gw) / 2);
            nextY += Gh;
        } else if (position == QLatin1String("left")) {
            image->setX(2 * p);
            besideTitles(Gw + p);
        } else if (position == QLatin1String("right")) {
            image->setX(W - Gw - 2 * p);
            besideTitles(0);
        }
    }

    // Puts a field at the running bottom edge and moves that edge by the field's height, or
    // removes the field and returns null. The titles are narrowed before this call because the
    // height is read here.
    const auto place = [&](const std::shared_ptr<TextField>& f, bool shown, const QString& text) {
        if (!f)
            return std::shared_ptr<TextField>();
        if (!shown) {
            removeChild(f);
            return std::shared_ptr<TextField>();
        }
        f->setText(text);
        f->setY(nextY);
        nextY += f->height();
        return f;
    };
    const auto titleShownTF = place(title, titleShown(), AspectParams.str(QStringLiteral("title")));
    const auto subtitleShownTF = place(subtitle, subtitleShown(), AspectParams.str(QStringLiteral("subtitle")));
    // An image taller than the titles beside it sets the bottom edge: titles ending at 50 next to
    // an image 80 high give 80.
    if (image && image->y() + Gh > nextY)
        nextY = image->y() + Gh;

    const auto textBefore = showHtml("textBeforeTF", "text_before");
    if (textBefore) {
        nextY += p;
        textBefore->setY(nextY);
        nextY += textBefore->height();
    }

    // The link line and its subtitle make the link block.
    const bool withLink = !TypeParams.isEmpty(QStringLiteral("link_text"));
    if (withLink)
        nextY += p;
    const auto linkLine = place(field("itemLinkTF"), withLink, TypeParams.str(QStringLiteral("link_text")));
    if (linkLine)
        linkH += linkLine->height();
    // Depends on its own text only, so it can show without a link line; it then gets no gap above
    // it.
    const auto linkSubtitle = place(field("itemLinkSubtitleTF"), !TypeParams.isEmpty(QStringLiteral("link_subtitle")),
                                    TypeParams.str(QStringLiteral("link_subtitle")));
    if (linkSubtitle)
        linkH += linkSubtitle->height();

    NodePtr icon = child(QStringLiteral("iconContainer"));
    const double I = icon ? icon->width() : 0;
    const double Ih = icon ? icon->height() : 0;
    // The icon belongs to the link line and goes when that line is missing. This test also makes
    // linkLine valid in the block below.
    if (icon && (!linkLine || AspectParams.isEmpty(QStringLiteral("element_icon")))) {
        removeChild(icon);
        icon = nullptr;
    }
    if (icon) {
        // The right edge stays where it was: with W 400, p 10 and I 24 the fields move from x 20
        // to 49 and shrink from 360 to 331, still ending at 380.
        const double width = linkLine->width() - (I + 0.5 * p);
        for (const auto& f : {linkLine, linkSubtitle})
            if (f) {
                f->setX(I + 2.5 * p);
                f->setWidth(width);
            }
        icon->setPosition(2 * p, linkLine->y());
        if (loaders)
            loaders->loadImage(serverUrl(AspectParams.str(QStringLiteral("element_icon"))), 0.5, icon, I, Ih,
                               QStringLiteral("icon") + id, QStringLiteral("proportionalInside"), QStringLiteral("top"),
                               QStringLiteral("center"));
    }

    const auto textAfter = showHtml("textAfterTF", "text_after");
    if (textAfter) {
        textAfter->setY(nextY + p);
        nextY += p + textAfter->height();
    }

    loadBackground(W, H, 0.5);

    // Centred below the leading image; the offset is cut toward zero.
    offset = leadingH + std::trunc((H - leadingH - nextY) / 2);
    countH = 0;
    // Every placed part must be listed here, or it would stay at its uncentred y. Each is also
    // brought to the front in this order, above the template's other children.
    for (const NodePtr& block : std::initializer_list<NodePtr>{image, titleShownTF, subtitleShownTF, textBefore, linkLine,
                                                               linkSubtitle, icon, textAfter}) {
        if (!block)
            continue;
        block->setY(block->y() + offset);
        setChildIndex(block, numChildren() - 1);
        // The icon shares the link line's place, so it is not counted as a block.
        if (block != icon)
            ++countH;
    }
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        setChildIndex(div, numChildren() - 1);

    // The tap area: only with a link line.
    if (const NodePtr area = child(QStringLiteral("CTA_button"))) {
        if (!linkLine) {
            removeChild(area);
        } else {
            // Only "0" limits the area to the link block; an empty value links the whole row.
            if (TypeParams.str(QStringLiteral("full_box_linked")) == QLatin1String("0")) {
                // Uses the link line's y after the centring. With the link at x 49, 331 wide, p
                // 10, Ih 24 and linkH 20 the area is 390 wide and 44 high.
                area->setPosition(0, linkLine->y() - p);
                area->setWidth(linkLine->x() + linkLine->width() + p);
                area->setHeight(std::max(Ih, linkH) + 2 * p);
            } else {
                area->setPosition(0, 0);
                area->setWidth(W);
                area->setHeight(H);
            }
            // Brought to the front last, so it lies over the texts and the divider.
            setChildIndex(area, numChildren() - 1);
            // Called before the two values below are set, so that they are the ones that hold.
            prepareTap();
            // The screen it opens can always go back and has no parameters.
            action.canGoBack = true;
            action.screenParams.clear();
        }
    }

    // nextY doesn't contain the centring offset, so the sum is the height the content needs: 121 +
    // 100 = 221 in the example above.
    showSuggestedHeight(nextY + leadingH, countH);
}

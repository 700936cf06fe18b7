/*
 * Lays out link elements whose width and height come from the server. layout() runs the shared
 * sequence: formats and style sheet first, then size, background and dividers, then the subclass's
 * arrange(), which places icon and texts. arrange() leaves textHeight and countText behind for the
 * suggested-height label, so the label is filled only afterwards. Both arrange() versions measure
 * the shown blocks, start vOffset at the top of the centred stack and let stack() move it down
 * block by block.
 */
#include "views/elements/LinkDinamic.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "display/TextField.h"
#include "views/elements/ElementHtmlStyleSheet.h"

#include <algorithm>
#include <cmath>

void LinkDinamic::layout()
{
    if (renderCached())
        useRenderCache();
    prepare();
    const double p = indent();
    const auto after = field("textAfterTF");
    Initialize* app = &app_;
    // Built after prepare(), because it uses the title format in TXF1, and handed over before
    // arrange() puts the HTML into the field.
    htmlStyle = std::make_shared<const StyleSheet>(ElementHtmlStyleSheet::build(
        style(), TXF1, after ? after->defaultTextFormat() : TextFormat(),
        [app](const QString& text) { app->debug(QStringLiteral("application"), text); }));
    if (after)
        after->setStyleSheet(htmlStyle);

    // A percentage of the design width: element_width 50 on a base of 400 gives 200. An empty or
    // unreadable value gives 0.
    row_width = baseW() / 100 * serverSize(TypeParams.value(QStringLiteral("element_width")));
    row_height = serverHeight();
    const double W = row_width, H = row_height;

    if (const auto label = field("suggestedHeightTF")) {
        label->setX(W - label->width() - p);
        label->setTextColor(baseColor);
    }
    sizeParts(W, H);
    tintBackground();
    dividers({"rowDiv", "sideDiv"});
    loadBackground(W, H, 1);

    arrange();
    showSuggestedHeight(textHeight, countText);
    outlines();
    prepareTap();
}

LinkDinamic::IconSlot LinkDinamic::iconSlot() const
{
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    return icon ? IconSlot{icon, icon->width(), icon->height()} : IconSlot{};
}

LinkDinamic::Column LinkDinamic::showColumn()
{
    return {showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title"))),
            showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle"))),
            showText("DetailsTF", counterShown(), TypeParams.str(QStringLiteral("counter_text"))), showTextAfter()};
}

std::shared_ptr<TextField> LinkDinamic::showTextAfter()
{
    const auto after = field("textAfterTF");
    if (!after)
        return nullptr;
    const QString html = TypeParams.isEmpty(QStringLiteral("box_text_after"))
                             ? QString()
                             : TypeParams.str(QStringLiteral("box_text_after"));
    if (html.isEmpty()) {
        removeChild(after);
        return nullptr;
    }
    after->setAutoSize(TextAutoSize::Center);
    after->setHtmlText(Helper::removeDelimiters(html));
    return after;
}

void LinkDinamic::stack(Node& block, double advance)
{
    block.setY(vOffset);
    vOffset += advance;
    textHeight += advance;
    ++countText;
}

void LinkDinamic::stackTextAfter(TextField& after)
{
    // The gap counts as content too, so the suggested height includes it.
    vOffset += indent();
    textHeight += indent();
    stack(after, after.height());
}

void LinkRow_dinamic::arrange()
{
    const double p = indent();
    const double W = row_width, H = row_height;
    const auto [icon, I, Ih] = iconSlot();
    if (icon)
        icon->setPosition(2 * p, (H - Ih) / 2);
    const auto column = {field("TitleTF"), field("SubtitleTF"), field("DetailsTF"), field("textAfterTF")};
    for (const auto& f : column)
        if (f) {
            f->setX(3 * p + I);
            f->setWidth(W - I - 5 * p);
        }
    // With p 10, W 400 and I 60 the column starts at 90 and is 290 wide; without an icon it moves
    // to 30 and becomes 350 wide, so the right margin stays 20.
    const bool withIcon = loadIcon(0.5);
    if (!withIcon)
        for (const auto& f : column)
            if (f) {
                f->setX(f->x() - I);
                f->setWidth(f->width() + I);
            }

    const auto [title, subtitle, counter, after] = showColumn();
    TitlesHeight = 0;
    for (const auto& f : {title, subtitle, counter})
        if (f)
            TitlesHeight += f->textHeight();
    if (after)
        TitlesHeight += after->height();

    // The texts themselves are centred: the title is lifted by its field's top margin.
    vOffset = (H - TitlesHeight) / 2;
    textHeight = 0;
    countText = 0;
    if (title) {
        // A field 30 high with 24 of text lifts the start by 3. Later blocks follow the lift,
        // while textHeight counts just the 24.
        vOffset -= (title->height() - title->textHeight()) / 2;
        stack(*title, title->textHeight());
    }
    for (const auto& f : {subtitle, counter})
        if (f)
            stack(*f, f->textHeight());
    if (after)
        stackTextAfter(*after);
    // withIcon implies that the box exists, so icon is not null here.
    if (withIcon && title && TypeParams.flag(QStringLiteral("icon_alignment")))
        icon->setY(title->y());
}

void LinkBox_dinamic::arrange()
{
    const double p = indent();
    const double W = row_width, H = row_height;
    const auto [icon, I, Ih] = iconSlot();
    if (icon)
        icon->setX((W - I) / 2);
    for (const char* name : {"TitleTF", "SubtitleTF", "DetailsTF", "textAfterTF"})
        if (const auto f = field(name)) {
            f->setX(p);
            f->setWidth(W - 2 * p);
        }

    TitlesHeight = 0;
    const bool withIcon = loadIcon(0.5);
    if (withIcon)
        TitlesHeight += Ih;
    const auto [title, subtitle, counter, after] = showColumn();
    // Full field heights are used here, margins included, where the row uses text heights for the
    // titles; the title therefore needs no lift.
    for (const auto& f : {title, subtitle, counter, after})
        if (f)
            TitlesHeight += f->height();

    vOffset = (H - TitlesHeight) / 2;
    textHeight = 0;
    countText = 0;
    // The icon counts as a block here, so a box with only an icon still suggests a height; a row
    // leaves its icon out of the count.
    if (withIcon)
        stack(*icon, Ih);
    for (const auto& f : {title, subtitle, counter})
        if (f)
            stack(*f, f->height());
    // A box with only its text after still has a height to suggest: it counts as a block.
    if (after)
        stackTextAfter(*after);
}

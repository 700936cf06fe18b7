#include "views/elements/LinkDinamic.h"

#include "Initialize.h"
#include "Startup/Helper.h"
#include "display/TextField.h"
#include "views/elements/ElementHtmlStyleSheet.h"

#include <algorithm>
#include <cmath>

namespace {

double sizeOf(const QJsonValue& v)
{
    const double n = Loose::number(v);
    return std::isfinite(n) ? std::max(0.0, n) : 0.0;
}

} // namespace

void LinkDinamic::layout()
{
    if (renderCached())
        useRenderCache();
    prepare();
    const double p = indent();
    const auto after = field("textAfterTF");
    Initialize* app = &app_;
    htmlStyle = std::make_shared<const StyleSheet>(ElementHtmlStyleSheet::build(
        style(), TXF1, after ? after->defaultTextFormat() : TextFormat(),
        [app](const QString& text) { app->debug(QStringLiteral("application"), text); }));
    if (after)
        after->setStyleSheet(htmlStyle);

    row_width = baseW() / 100 * sizeOf(TypeParams.value(QStringLiteral("element_width")));
    row_height = sizeOf(TypeParams.value(tablet() ? QStringLiteral("element_height_t") : QStringLiteral("element_height")));
    const double W = row_width, H = row_height;

    if (const auto label = field("suggestedHeightTF")) {
        label->setX(W - label->width() - p);
        label->setTextColor(baseColor);
    }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(W);
        div->setPosition(W / 2, H);
    }
    if (const NodePtr div = child(QStringLiteral("sideDiv"))) {
        div->setHeight(H);
        div->setPosition(0, H / 2);
    }
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = child(QLatin1String(name))) {
            n->setWidth(W);
            n->setHeight(H);
        }
    tintBackground();
    dividers({"rowDiv", "sideDiv"});
    loadBackground(W, H, 1);

    arrange();
    suggestedHeight();
    outlines();
    prepareTap();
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

void LinkDinamic::suggestedHeight()
{
    const auto label = field("suggestedHeightTF");
    if (!label)
        return;
    if (!TypeParams.flag(QStringLiteral("show_suggested_height"))) {
        removeChild(label);
        return;
    }
    label->setText(countText > 0 ? QString::number(qint64(std::floor(textHeight + 4 * indent())))
                                 : QStringLiteral("NaN"));
    setChildIndex(label, numChildren() - 1);
}

void LinkRow_dinamic::arrange()
{
    const double p = indent();
    const double W = row_width, H = row_height;
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    const double I = icon ? icon->width() : 0;
    const double Ih = icon ? icon->height() : 0;
    if (icon)
        icon->setPosition(2 * p, (H - Ih) / 2);
    const auto column = {field("TitleTF"), field("SubtitleTF"), field("DetailsTF"), field("textAfterTF")};
    for (const auto& f : column)
        if (f) {
            f->setX(3 * p + I);
            f->setWidth(W - I - 5 * p);
        }
    const bool withIcon = loadIcon(0.5);
    if (!withIcon)
        for (const auto& f : column)
            if (f) {
                f->setX(f->x() - I);
                f->setWidth(f->width() + I);
            }

    const auto title = showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title")));
    const auto subtitle = showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle")));
    const auto counter = showText("DetailsTF", counterShown(), TypeParams.str(QStringLiteral("counter_text")));
    const auto after = showTextAfter();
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
        vOffset -= (title->height() - title->textHeight()) / 2;
        title->setY(vOffset);
        vOffset += title->textHeight();
        textHeight += title->textHeight();
        ++countText;
    }
    for (const auto& f : {subtitle, counter})
        if (f) {
            f->setY(vOffset);
            vOffset += f->textHeight();
            textHeight += f->textHeight();
            ++countText;
        }
    if (after) {
        after->setY(vOffset + p);
        vOffset += after->height() + p;
        textHeight += after->height() + p;
        ++countText;
    }
    if (withIcon && title && TypeParams.flag(QStringLiteral("icon_alignment")))
        icon->setY(title->y());
}

void LinkBox_dinamic::arrange()
{
    const double p = indent();
    const double W = row_width, H = row_height;
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    const double I = icon ? icon->width() : 0;
    const double Ih = icon ? icon->height() : 0;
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
    const auto title = showText("TitleTF", titleShown(), AspectParams.str(QStringLiteral("title")));
    const auto subtitle = showText("SubtitleTF", subtitleShown(), AspectParams.str(QStringLiteral("subtitle")));
    const auto counter = showText("DetailsTF", counterShown(), TypeParams.str(QStringLiteral("counter_text")));
    const auto after = showTextAfter();
    for (const auto& f : {title, subtitle, counter, after})
        if (f)
            TitlesHeight += f->height();

    vOffset = (H - TitlesHeight) / 2;
    textHeight = 0;
    countText = 0;
    if (withIcon) {
        icon->setY(vOffset);
        vOffset += Ih;
        textHeight += Ih;
        ++countText;
    }
    for (const auto& f : {title, subtitle, counter})
        if (f) {
            f->setY(vOffset);
            vOffset += f->height();
            textHeight += f->height();
            ++countText;
        }
    if (after) {
        after->setY(vOffset + p);
        vOffset += after->height() + p;
        textHeight += after->height() + p;
        ++countText; // a box with only its text after still has a height to suggest
    }
}

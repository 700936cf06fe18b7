/*
 * Lays out three kinds of button on their first showing and connects taps to actions.
 * onFirstShown() calls the subclass's layout() once, which looks up template children by name,
 * passes over those that are absent, colours and formats the rest and then sets the caption.
 * ctaButton and CTAButtonRounded take style values from the presets of parentScreen, while
 * ui_button_rounded uses constants. Captions, colours and parentScreen therefore have to be set
 * before the first showing.
 */
#include "views/elements/Buttons.h"

#include "Startup/AppConfig.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/elements/ElementStyle.h"

#include <algorithm>

namespace {

// The first key of the preset that is set.
QJsonValue firstSet(const Record& preset, std::initializer_list<const char*> keys)
{
    // Key order is priority: blank, null and undefined values are passed over, so a general key
    // listed second applies when the specific one holds nothing.
    for (const char* key : keys) {
        const QJsonValue v = preset.value(QLatin1String(key));
        if (!Loose::isEmpty(v) && !v.isUndefined() && !v.isNull())
            return v;
    }
    return {};
}

// Centred on the background's height.
void centreOn(TextField& label, const Node* bkg)
{
    // A background at y 10 with height 40 puts a label 20 high at y 20. The label's height depends
    // on its text and format, so this is called after both are set.
    if (bkg)
        label.setY(bkg->y() + (bkg->height() - label.height()) / 2);
}

} // namespace

void ElementButton::onFirstShown()
{
    if (!laidOut_) {
        // Set before layout() so that a nested call cannot lay out twice.
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

void ElementButton::onTap(TapFilter::Action action)
{
    // The button must already be owned by a shared_ptr, so this cannot be called from its
    // constructor. A second call replaces the earlier filter, and with it the earlier action.
    tap_ = TapFilter::arm(app_, shared_from_this(), std::move(action));
}

std::shared_ptr<TextField> ElementButton::field(const char* name) const
{
    return std::dynamic_pointer_cast<TextField>(child(QLatin1String(name)));
}

// ------------------------------------------------------------------ ctaButton

void ctaButton::layout()
{
    setCacheAsBitmap(true);
    const ScreenPtr screen = parentScreen.lock();
    // Without a screen the caption is not set either, and laidOut_ rules out a second attempt.
    if (!screen)
        return;
    const Record& preset = screen->presets;
    const NodePtr bkg = child(QStringLiteral("bkg"));
    const auto label = field("readmoreTF");
    if (label) {
        TextFormat f = label->defaultTextFormat();
        if (const auto c = ElementStyle::colour(
                firstSet(preset, {"itemlist_readmore_title_font_color", "element_title_font_color"})))
            f.color = *c;
        if (const QJsonValue face = firstSet(preset, {"itemlist_readmore_title_font_type", "element_title_font_type"});
            !face.isUndefined())
            f.font = Loose::text(face);
        if (const auto size = ElementStyle::number(
                firstSet(preset, {"itemlist_readmore_title_font_size", "element_title_font_size"}));
            size && *size > 0)
            f.size = *size;
        // Unlike the size, the spacing has no check for being positive, so zero and negative
        // values are accepted.
        if (const auto spacing = ElementStyle::number(
                firstSet(preset, {"itemlist_readmore_title_font_spacing", "element_title_font_spacing"})))
            f.letterSpacing = *spacing;
        f.leading = 0;
        ElementStyle::applyFormat(*label, f);
        label->setAutoSize(TextAutoSize::Center);
    }
    if (bkg) {
        const auto colour = ElementStyle::colour(
            firstSet(preset, {"itemlist_readmore_background_color", "element_background_color"}));
        // This opacity has no general fallback key: unset gives 0.3, and a value such as 1.7 is
        // clamped to 1.0.
        const auto opacity = ElementStyle::number(preset.value(QStringLiteral("itemlist_readmore_background_opacity")));
        Ui::setColor(*bkg, colour.value_or(0xFFFFFF), std::clamp(opacity.value_or(0.3), 0.0, 1.0),
                     colour ? 1.0 : 0.0);
    }
    const auto ui = ElementStyle::colour(preset.value(QStringLiteral("contents_ui_color")));
    for (const char* name : {"topRowDiv", "botRowDiv"})
        if (const NodePtr div = child(QLatin1String(name)))
            Ui::setColor(*div, ui.value_or(0x000000), 0.5, ui ? 1.0 : 0.0);
    if (label) {
        label->setText(readmoreTFtext);
        centreOn(*label, bkg.get());
    }
}

// ------------------------------------------------------------------ CTAButtonRounded

void CTAButtonRounded::layout()
{
    setCacheAsBitmap(true);
    const ScreenPtr screen = parentScreen.lock();
    // An empty Record takes the place of a missing screen's presets, so the label is still
    // formatted and can still get ctaLabelColor.
    const Record preset = screen ? screen->presets : Record();
    const NodePtr bkg = child(QStringLiteral("bkg"));
    const auto label = field("LabelTF");
    if (label) {
        TextFormat f = ElementStyle(Record(), preset).textFormat(QStringLiteral("element_title"), label->defaultTextFormat());
        if (const auto c = ElementStyle::colour(QJsonValue(ctaLabelColor)))
            f.color = *c;
        ElementStyle::applyFormat(*label, f);
        label->setAutoSize(TextAutoSize::Center);
    }
    if (bkg) {
        // The button's own colour wins over the preset and ignores the preset's opacity. With
        // neither a colour nor a screen the background is left as it is.
        if (const auto given = ElementStyle::colour(QJsonValue(ctaBkgColor))) {
            Ui::setColor(*bkg, *given, 1);
        } else if (screen) {
            const auto colour = ElementStyle::colour(preset.value(QStringLiteral("element_background_color")));
            const auto opacity = ElementStyle::number(preset.value(QStringLiteral("element_background_opacity")));
            Ui::setColor(*bkg, colour.value_or(0xFFFFFF), std::clamp(opacity.value_or(1.0), 0.0, 1.0),
                         colour ? 1.0 : 0.0);
        }
    }
    // While LabelTFText is unset, neither the text nor the vertical position is changed here.
    if (label && LabelTFText) {
        label->setText(*LabelTFText);
        centreOn(*label, bkg.get());
    }
}

// ------------------------------------------------------------------ ui_button_rounded

void ui_button_rounded::layout()
{
    // No preset is read here, so this layout works without a parentScreen.
    const NodePtr bkg = child(QStringLiteral("bkg"));
    const auto label = field("LabelTF");
    if (label) {
        label->setTextColor(AppConstants::PAGE_PRELOADER_COLOR);
        label->setAutoSize(TextAutoSize::Center);
    }
    if (bkg)
        Ui::setColor(*bkg, AppConstants::SPLASH_PRELOADER_COLOR, 0);
    if (label && LabelText) {
        label->setText(*LabelText);
        centreOn(*label, bkg.get());
    }
}

#pragma once

#include "Startup/ButtonView.h"
#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "views/TapFilter.h"

#include <QString>

#include <memory>
#include <optional>

class Initialize;
class TextField;

// What the three buttons share: a layout once, when first shown, from the properties
// their creator set before; later changes don't restyle them. None acts on a tap by
// itself: its creator arms one with onTap() (the shared tap test) or listens for a click.
class ElementButton : public Node {
public:
    QString kind() const override { return className_; }

    // The tap test on the whole button, kept as long as the button; a second call
    // replaces the first action.
    void onTap(TapFilter::Action action);
    bool laidOut() const { return laidOut_; }

protected:
    ElementButton(Initialize& app, QString className) : Node(className), app_(app), className_(className) {}
    void onFirstShown() override;
    virtual void layout() = 0;
    std::shared_ptr<TextField> field(const char* name) const;

    Initialize& app_;

private:
    QString className_;
    std::shared_ptr<TapFilter> tap_;
    bool laidOut_ = false;
};

// The full-width bar: the item list's load-more bar, the registration form's button.
// Template children: bkg (background), topRowDiv and botRowDiv (dividers registered at
// their centre), readmoreTF (the label). Its creator sets parentScreen, readmoreTFtext
// and the bar's geometry (the widths of bkg and the dividers, their x, the label's x
// and width); its height is the template's. Styled from parentScreen's preset: the
// itemlist_readmore_* keys, else the element_title_* / element_background_color keys;
// background opacity itemlist_readmore_background_opacity, else 0.3; dividers
// contents_ui_color at 0.5. Without parentScreen it keeps the look its holder gives it.
// Drawn from a render cache.
class ctaButton : public ElementButton, public ButtonView {
public:
    explicit ctaButton(Initialize& app) : ElementButton(app, QStringLiteral("ctaButton")) {}

    std::weak_ptr<ScreenContainer> parentScreen;
    QString readmoreTFtext;

    void setButton(const ScreenPtr& screen, const QString& label) override
    {
        parentScreen = screen;
        readmoreTFtext = label;
    }

protected:
    void layout() override;
};

// The rounded call-to-action button, registered at its horizontal centre (x is the
// centre line of its holder). Template children: bkg (rounded background), LabelTF.
// Its creator sets parentScreen, LabelTFText and, optionally, the colour texts
// ctaLabelColor (else the preset's element_title_font_color) and ctaBkgColor (opaque;
// else the preset's element_background_color at element_background_opacity). The label
// takes the preset's element_title_font_* face, size, leading and spacing. Drawn from a
// render cache.
class CTAButtonRounded : public ElementButton {
public:
    explicit CTAButtonRounded(Initialize& app) : ElementButton(app, QStringLiteral("CTAButtonRounded")) {}

    std::weak_ptr<ScreenContainer> parentScreen;
    std::optional<QString> LabelTFText;
    QString ctaLabelColor;
    QString ctaBkgColor;

protected:
    void layout() override;
};

// A rounded button in the splash colours: a white label and a background tinted with
// the splash colour at opacity 0, so only the label shows. Template children: bkg,
// LabelTF (whose font stays). Its holder sets LabelText.
class ui_button_rounded : public ElementButton {
public:
    explicit ui_button_rounded(Initialize& app) : ElementButton(app, QStringLiteral("ui_button_rounded")) {}

    std::optional<QString> LabelText;

protected:
    void layout() override;
};

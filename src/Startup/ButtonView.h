#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"

#include <QString>

// The button contract: a button a body makes by name and labels (the item list's
// load-more bar, "ctaButton"). The creator calls setButton before the button is first
// shown, sizes its named parts and listens for its click; the button lays itself out
// once, when first shown, styled from the screen's preset.
class ButtonView {
public:
    virtual ~ButtonView() = default;
    virtual void setButton(const ScreenPtr& screen, const QString& label) = 0;

    static ButtonView* of(Node& view) { return dynamic_cast<ButtonView*>(&view); }
};

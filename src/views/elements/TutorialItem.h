#pragma once

#include "Startup/ElementView.h"
#include "display/Node.h"
#include "views/elements/LinkAction.h"

#include <QString>

#include <memory>

class Initialize;
class CTAButtonRounded;

// One page of a tutorial (a TutorialPageRecord in `datas`), as large as the screen: a
// background fill and picture, and a block centred on the page of icon, title,
// subtitle, picture (or a gap), text and the call-to-action button, which follows the
// texts (button_position "0") or is pinned near the page's bottom. The button opens
// its target screen, or its outside address through the URL opener; "Tutorial CTA
// Button" events record its view and taps when the target has an Event_label.
//
// Set by the creator: screenContainer (kept as the page's parentScreen),
// parentContainer, datas, x (page index x Stg.baseW), y 0.
// Template children: TitleTF, SubtitleTF, IntrotextTF, iconCont and imageCont (their
// authored sizes are the icon's and the picture's), rowSpacer.
class TutorialItem : public Node, public ElementView {
public:
    explicit TutorialItem(Initialize& app);
    ~TutorialItem() override;
    QString kind() const override { return QStringLiteral("TutorialItem"); }

    ScreenPtr parentScreen() const { return screenContainer(); }
    bool laidOut() const { return laidOut_; }

    // --- state after the layout
    double nextY = 0;                 // the block's height
    std::shared_ptr<CTAButtonRounded> button() const;
    LinkAction action;                // the button's target
    bool canGoBack = false;           // absent, empty or 0: false
    QString screenParams;
    QString externalUrl;              // an outside target's address, when it has one

protected:
    void onFirstShown() override;

private:
    void layout();
    void addBackground(const Record& aspect, double W, double H);
    void tap();
    QString eventLabel() const;

    Initialize& app_;
    bool laidOut_ = false;
    std::weak_ptr<CTAButtonRounded> button_;
};

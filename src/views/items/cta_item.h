#pragma once

#include "views/elements/LinkAction.h"
#include "views/items/news_item.h"

#include <memory>

class CTAButtonRounded;
class TapFilter;

// The call-to-action page (item_view "cta"; also the page of a push whose preset
// names it): a picture and one rounded button that opens the item's target (a screen
// or an outside address) and leaves the page.
//
// Normal mode (content_image_size "1"): the picture of a set height, then the date,
// title, subtitle, introduction and full text as on the item page, then the button.
// Full screen (any other value): the picture fills the visible area below the fixed
// headers and the button is pinned 2p above its bottom edge; no texts.
//
// Its text styles, text blocks and link handling are the item page's; the layout,
// the taps and the analytics ("CTA Screen Button": "View", "Close", "Click" or the
// address, labelled with the record's Event_label) are its own.
class cta_item : public news_item {
public:
    explicit cta_item(Initialize& app);
    ~cta_item() override;
    QString kind() const override { return QStringLiteral("cta_item"); }

    bool fullScreen() const { return fullScreen_; }
    double imageHeight() const { return imageH_; }
    // The target the button and a linked picture open (no target: none).
    bool hasTarget() const { return hasTarget_; }
    const LinkAction& action() const { return action_; }
    // The address an outside target opens ("" for a screen target).
    const QString& externalUrl() const { return externalUrl_; }

protected:
    void layOutPage() override;

private:
    void readTarget();
    void tintBackground();
    void makeButton();
    void layOutImage();
    void layOutTexts();
    void placeButton();
    void onImageLoaded();
    void tapped();
    void track(const QString& action) const;
    QString imageKey(const QString& own, const QString& presetKey) const;

    Record aspect_;
    Record nav_;
    LinkAction action_;
    QString externalUrl_;
    QString eventLabel_;
    bool hasTarget_ = false;
    bool fullScreen_ = false;
    bool left_ = false;
    double imageH_ = 0;
    std::shared_ptr<CTAButtonRounded> button_;
    std::shared_ptr<TapFilter> imageTap_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

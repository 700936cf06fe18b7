#pragma once

#include "Startup/PageView.h"
#include "Startup/ElementView.h"
#include "display/Node.h"
#include "runtime/Events.h"
#include "views/elements/LinkAction.h"
#include "views/items/ItemHeaderControls.h"
#include "views/items/ItemTextStyles.h"
#include "views/items/ItemPageColours.h"

#include <QString>

#include <memory>

class DoubleTapRecognizer;
class Initialize;
class ScrollController;
class TextField;

// One page of a promotion: its image fitted into the page, a preloader until the
// image is there, and a double tap that opens the image on the zoom page (or, for an
// "external" target, its address in the browser). Made and placed by promo_item; it
// lays itself out when first shown.
class PromoPageBox : public Node, public ElementView {
public:
    explicit PromoPageBox(Initialize& app);
    ~PromoPageBox() override;
    QString kind() const override { return QStringLiteral("PromoPageBox"); }

    bool laidOut() const { return laidOut_; }
    // What a double tap does (built at the layout).
    const LinkAction& action() const { return action_; }

protected:
    void onFirstShown() override;

private:
    void layOut();
    void removePreloader();
    void onDoubleTap();

    Initialize& app_;
    bool laidOut_ = false;
    LinkAction action_;
    std::shared_ptr<DoubleTapRecognizer> doubleTap_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The item page of item_view "promo": a promotion as a row of full-screen pages, one
// per gallery image, that the screen's horizontal paging scroller flips. Over the
// pages, fixed while they move (in the screen's gestureContainer, device pixels):
// the help button, the start/previous/next/end buttons, the page counter, the
// featured and favourite icons and the optional divider strip. Share and favourite
// live in the header bar as on the item page. It lays itself out once, when first
// shown; the page buttons and the counter follow the scroller once the screen has
// made it ("scrollerCreated").
class promo_item : public Node, public ItemView, public ItemPageColours {
public:
    explicit promo_item(Initialize& app);
    ~promo_item() override;
    QString kind() const override { return QStringLiteral("promo_item"); }

    bool laidOut() const { return laidOut_; }
    int pageCount() const { return pages_; }
    bool isFavorite() const { return isFavorite_; }
    // The page counter's two texts.
    QString currentText() const;
    QString totalText() const;
    // The fixed controls, wherever they are now (in the screen's gestureContainer once laid out).
    NodePtr control(const QString& name) const;

protected:
    void onFirstShown() override;

private:
    void layOut();
    void styleControls(const Record& preset);
    void placeControls(double W, double H, double s, double p);
    void addDividerStrip(const Record& preset, double W, double H, double s);
    void addPages(double W, double H);
    void wireHelp();
    void wireHeaderControls(const Record& preset, double W, double s);
    void onScrollerCreated();
    void onPageChange();
    // The page buttons: "start", "previous", "next", "end".
    void page(const QString& which);

    Initialize& app_;
    bool laidOut_ = false;
    bool attached_ = false;
    bool isFavorite_ = false;
    bool featuredShown_ = false;
    int pages_ = 0;
    Record record_;
    std::weak_ptr<ScrollController> scroller_;
    std::weak_ptr<TextField> current_, total_;
    // Controls moved out of the page keep their names here.
    std::vector<NodeWeak> controls_;
    std::unique_ptr<ItemHeaderControls> header_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

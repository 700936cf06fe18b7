#pragma once

#include "Startup/AlertContents.h"
#include "Startup/ElementView.h"
#include "display/Node.h"

#include <array>
#include <memory>

class Initialize;
struct ItemTextFormat;

// One option button of the alert page (template children bkg, topRowDiv, botRowDiv,
// labelTF). The page lays it out and handles its clicks; it only knows its screen.
class alert_option : public Node, public ScreenBound {
public:
    alert_option() : Node(QStringLiteral("alert_option")) {}
    QString kind() const override { return QStringLiteral("alert_option"); }
    ScreenPtr parentScreen() const { return screenContainer(); }
};

// The app's own dialog, the body of an alert screen: a box across 8/10 of the row,
// centred on the stage's height, with the title, the HTML message and one button
// for each non-empty option label, side by side, each 1/n of the box wide (n counts
// the empty labels too). ContentParams is the AlertContents record.
//
// A button answers a click (not the tap-time test): the "Tap" vibration, then the
// option through Messages::chooseOption with this page's own screen, so the answer
// goes to the opener of this alert and the screen left is this one. Laid out once,
// when first shown; sizes in base units.
class alert_item : public Node, public ElementView {
public:
    explicit alert_item(Initialize& app);
    ~alert_item() override;
    QString kind() const override { return QStringLiteral("alert_item"); }

    bool laidOut() const { return laidOut_; }
    // The dialog's box after the layout: x, y (centred), width and height.
    QRectF dialogRect() const { return dialog_; }

protected:
    void onFirstShown() override;

private:
    void layOut();
    void placeButtons(const ItemTextFormat& labelFormat, double dialogX, double dialogW, double authoredH);
    void drawDialog(double width, double height);
    void clicked(int index);

    Initialize& app_;
    AlertContents alert_;
    QRectF dialog_;
    bool laidOut_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

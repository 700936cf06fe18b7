#pragma once

#include "Startup/ElementView.h"
#include "display/Node.h"

class Initialize;

// The alert page until the item pages are built: on a white page, the title in a
// band, the message (HTML) and one button per option ("option0".."option2", each with
// "labelTF"), each acting through Messages::chooseOption; a cancelable alert also has
// "closeBtn", which leaves the screen. ContentParams is the AlertContents. Laid out in
// base units, Stg.baseW wide, when first shown.
class AlertPageStandIn : public Node, public ElementView {
public:
    explicit AlertPageStandIn(Initialize& app);
    QString kind() const override { return QStringLiteral("AlertPageStandIn"); }

protected:
    void onFirstShown() override;

private:
    void build();
    Initialize& app_;
};

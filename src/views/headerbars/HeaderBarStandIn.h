#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"

class Initialize;

// The header bar of a screen while there is no view for its headerbar_type: the
// "HeaderBarStandIn" template (56 base units high, 400 wide, scaled by the screen).
// When first shown it spans Stg.baseW, grows its background by the display cut-out,
// tints it with the preset's headerbar_background_color, shows the screen title (a
// title and a subtitle joined by "||") in headerbar_title_color and, except on the
// main bars ("main..."), a back button ("backBtn") whose click follows the web page's
// back link when it announced one, else leaves the screen.
class HeaderBarStandIn : public Node, public ScreenBound, public WebBackLink {
public:
    HeaderBarStandIn(Initialize& app, QString type);
    // The bar with its template's children; nullptr without a view factory.
    static NodePtr create(Initialize& app, const QString& type);
    QString kind() const override { return QStringLiteral("HeaderBarStandIn"); }

    const QString& type() const { return type_; }
    bool hasBackButton() const;

protected:
    void onFirstShown() override;

private:
    void layOut();
    Initialize& app_;
    QString type_;
};

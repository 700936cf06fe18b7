#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "runtime/Json.h"

#include <QString>

class Initialize;

// The header-bar contract: what the screen engine asks of the bar every screen carries.
// A bar class derives from Node and from this, and registers with the view factory as
// "HeaderBar_" + a preset's headerbar_type. The engine gives it its screen
// (ScreenBound) before adding it; everything else it reaches by the bar's named parts:
// backBtn, TitleTF, SubtitleTF, subMenu with iconFav, favBtn (the favourite control,
// FavoriteControl), iconShare, shareBtn. The tutorial bar is also TutorialControls,
// and a bar that keeps a web page's back link is also a WebBackLink.
class HeaderBarView : public ScreenBound {
public:
    // A new title in TitleTF (a web page's) in place of the screen's; the subtitle stays.
    // Bars without a title field ignore it.
    virtual void setTitle(const QString& title) = 0;

    static HeaderBarView* of(Node* view) { return dynamic_cast<HeaderBarView*>(view); }

    // The bar of a merged preset, named "headerBar": the class "HeaderBar_" + its
    // headerbar_type, or, for a type without a bar class, a debug message and
    // HeaderBar_default. nullptr without a view factory.
    static NodePtr create(Initialize& app, const Record& presets);
};

#pragma once

#include "Startup/FavoriteControl.h"
#include "Startup/ScreenContainer.h"
#include "runtime/Json.h"

#include <QString>

#include <functional>
#include <memory>

class Initialize;
class TwoStateView;

// The share and favourite controls that item pages wire in their screen's header bar.
// They are found by name under the bar's sub menu (subMenu.iconShare, shareBtn,
// iconFav, favBtn); a bar without a sub menu has neither. Clicks on the share button
// are handled here, for as long as the page that wired them (`owner`) exists; the
// favourite is the screen's FavoriteControl.
class ItemHeaderControls {
public:
    // What a favourite of the page stores beside the screen's target and preset; the
    // header title is the bar's title pair as shown.
    using Favorite = FavoriteControl::Entry;

    ItemHeaderControls(Initialize& app, const ScreenPtr& screen);

    bool hasSubMenu() const;

    // Shows the share control; a click gives the "Tap" feedback and opens the share
    // sheet with the message and the address, anchored at the share button's own
    // bounds on the stage as they are at the click.
    void wireShare(const QString& message, const QString& address, const std::weak_ptr<const void>& owner);

    // Whether the screen's target is a stored favourite.
    bool storedFavorite() const;

    // Wires the screen's favourite control in the state `isFavorite` with the page's
    // own mark `pageMark`: adding switches the header's icon, the page's mark and the
    // mark of the view that opened the screen to their second state and stores entry()
    // with the screen's target, system call and preset and the header's title pair;
    // removing switches them back and removes the screen's target. Neither click gives
    // feedback. `changed` hears the new state.
    void wireFavorite(bool isFavorite, std::function<Favorite()> entry, std::weak_ptr<TwoStateView> pageMark,
                      const std::weak_ptr<const void>& owner, std::function<void(bool)> changed = {});

    // What sharing an item sends: pre-text + " '" + title + "' " + post-text, the texts
    // item_share_pretext/_posttext of the preset, else share_default_pretext/_posttext.
    static QString shareMessage(const Initialize& app, const Record& preset, const QString& title);
    // A page's own favourite mark loads the icon pack's "item_icon_favorite" into its
    // second state when it first shows it, while `owner` exists.
    static void loadMarkIcon(Initialize& app, TwoStateView& mark, const QString& iconsFolder,
                             const std::weak_ptr<const void>& owner);

private:
    NodePtr control(const QString& name) const;

    Initialize& app_;
    std::weak_ptr<ScreenContainer> screen_;
};

/*
 * Shows the share and favourite controls in a screen's header bar and connects their clicks. The
 * screen is held weakly and locked again on each lookup, so wiring does nothing for a control
 * whose screen or bar has gone. Share clicks are answered here, while a favourite is packed into a
 * FavoriteControl::Wiring and handed over whole. The two static helpers, for the share text and
 * the page's mark icon, work without a header bar.
 */
#include "views/items/ItemHeaderControls.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Effects.h"
#include "Startup/Loaders.h"
#include "Startup/Sharing.h"
#include "display/InputEvents.h"
#include "display/TwoStateView.h"

ItemHeaderControls::ItemHeaderControls(Initialize& app, const ScreenPtr& screen) : app_(app), screen_(screen) {}

NodePtr ItemHeaderControls::control(const QString& name) const
{
    // A screen that has gone or has no header bar gives null, the same answer as a name that isn't
    // found.
    const ScreenPtr screen = screen_.lock();
    if (!screen || !screen->headerBar)
        return nullptr;
    // The lookup path is dotted: "favBtn" becomes "subMenu.favBtn", and an empty name finds the
    // sub menu itself, which is what hasSubMenu() tests.
    return screen->headerBar->find(name.isEmpty() ? QStringLiteral("subMenu") : QStringLiteral("subMenu.") + name);
}

bool ItemHeaderControls::hasSubMenu() const
{
    return control({}) != nullptr;
}

void ItemHeaderControls::wireShare(const QString& message, const QString& address,
                                   const std::weak_ptr<const void>& owner)
{
    const NodePtr icon = control(QStringLiteral("iconShare"));
    const NodePtr button = control(QStringLiteral("shareBtn"));
    if (icon)
        icon->setVisible(true);
    if (!button)
        return;
    button->setVisible(true);
    // The listener belongs to the button, so a strong pointer captured in it would make the button
    // keep itself alive.
    const std::weak_ptr<Node> weakButton = button;
    Initialize* app = &app_;
    button->addListener(
        PointerEvents::Click,
        [app, weakButton, message, address](Event&) {
            if (Effects* effects = app->get<Effects>())
                effects->playVibration(QStringLiteral("Tap"));
            // The sheet points at the button where it is now, in stage pixels.
            std::optional<QRectF> anchor;
            // If the button no longer exists the anchor stays unset and the content is still
            // shared.
            if (const NodePtr b = weakButton.lock())
                anchor = b->boundsIn(nullptr);
            if (Sharing* sharing = app->get<Sharing>())
                sharing->shareContent(message, {}, address, anchor);
        },
        owner);
}

bool ItemHeaderControls::storedFavorite() const
{
    const ScreenPtr screen = screen_.lock();
    return screen && FavoriteControl::stored(app_, *screen);
}

void ItemHeaderControls::wireFavorite(bool isFavorite, std::function<Favorite()> entry,
                                      std::weak_ptr<TwoStateView> pageMark, const std::weak_ptr<const void>& owner,
                                      std::function<void(bool)> changed)
{
    FavoriteControl::Wiring wiring;
    wiring.isFavorite = isFavorite;
    wiring.entry = std::move(entry);
    wiring.pageMark = std::move(pageMark);
    wiring.owner = owner;
    wiring.changed = std::move(changed);
    FavoriteControl::wire(app_, screen_.lock(), std::move(wiring));
}

QString ItemHeaderControls::shareMessage(const Initialize& app, const Record& preset, const QString& title)
{
    const Conf* conf = app.get<Conf>();
    // The preset's text wins and the app-wide one is read when it is empty; without a Conf the
    // text stays empty. With "See", title "Lamp" and "now" the message is "See 'Lamp' now".
    const auto pick = [&preset, conf](const char* key, const char* fallback) {
        const QString own = preset.str(QLatin1String(key));
        return own.isEmpty() && conf ? conf->Params.str(QLatin1String(fallback)) : own;
    };
    return pick("item_share_pretext", "share_default_pretext") + QStringLiteral(" '") + title + QStringLiteral("' ") +
           pick("item_share_posttext", "share_default_posttext");
}

void ItemHeaderControls::loadMarkIcon(Initialize& app, TwoStateView& mark, const QString& iconsFolder,
                                      const std::weak_ptr<const void>& owner)
{
    Initialize* a = &app;
    mark.setLoader([a, owner, iconsFolder](int state, const NodePtr& holder) {
        // Only state 2 has an icon to load, and an expired owner means the page that wanted it has
        // gone.
        if (owner.expired() || state != 2)
            return;
        // Without an "iconCont" box the icon goes straight into the state's holder.
        const NodePtr box = holder->child(QStringLiteral("iconCont"));
        if (Loaders* loaders = a->get<Loaders>())
            loaders->iconpack(QStringLiteral("item_icon_favorite"), box ? box : holder, iconsFolder);
    });
}

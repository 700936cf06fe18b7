#include "views/items/ItemHeaderControls.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Effects.h"
#include "Startup/Loaders.h"
#include "Startup/Sharing.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"

struct ItemHeaderControls::FavoriteState {
    bool on = false;
    std::function<Favorite()> entry;
    std::weak_ptr<TwoStateView> pageMark;
    std::function<void(bool)> changed;
};

ItemHeaderControls::ItemHeaderControls(Initialize& app, const ScreenPtr& screen) : app_(app), screen_(screen) {}

NodePtr ItemHeaderControls::control(const QString& name) const
{
    const ScreenPtr screen = screen_.lock();
    if (!screen || !screen->headerBar)
        return nullptr;
    return screen->headerBar->find(name.isEmpty() ? QStringLiteral("subMenu") : QStringLiteral("subMenu.") + name);
}

bool ItemHeaderControls::hasSubMenu() const
{
    return control({}) != nullptr;
}

std::shared_ptr<TwoStateView> ItemHeaderControls::markOf(const NodePtr& view)
{
    return view ? std::dynamic_pointer_cast<TwoStateView>(view->child(QStringLiteral("favoriteMC"))) : nullptr;
}

QString ItemHeaderControls::headerTitle() const
{
    const ScreenPtr screen = screen_.lock();
    const NodePtr bar = screen ? screen->headerBar : nullptr;
    const auto text = [&bar](const char* name) {
        const auto tf = bar ? std::dynamic_pointer_cast<TextField>(bar->child(QLatin1String(name))) : nullptr;
        return tf ? tf->text() : QString();
    };
    return text("TitleTF") + QStringLiteral("||") + text("SubtitleTF");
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
    const std::weak_ptr<Node> weakButton = button;
    Initialize* app = &app_;
    button->addListener(
        PointerEvents::Click,
        [app, weakButton, message, address](Event&) {
            if (Effects* effects = app->get<Effects>())
                effects->playVibration(QStringLiteral("Tap"));
            // The sheet points at the button where it is now, in stage pixels.
            std::optional<QRectF> anchor;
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
    const Datas* datas = app_.get<Datas>();
    return screen && datas && datas->checkIfFavorite(screen->targetView(), screen->targetViewId(), screen->systemCall());
}

void ItemHeaderControls::wireFavorite(bool isFavorite, std::function<Favorite()> entry,
                                      std::weak_ptr<TwoStateView> pageMark, const std::weak_ptr<const void>& owner,
                                      std::function<void(bool)> changed)
{
    favorite_ = std::make_shared<FavoriteState>();
    favorite_->on = isFavorite;
    favorite_->entry = std::move(entry);
    favorite_->pageMark = std::move(pageMark);
    favorite_->changed = std::move(changed);
    const auto icon = std::dynamic_pointer_cast<TwoStateView>(control(QStringLiteral("iconFav")));
    const NodePtr button = control(QStringLiteral("favBtn"));
    if (icon) {
        icon->setVisible(true);
        icon->setState(isFavorite ? 2 : 1);
    }
    if (const auto mark = favorite_->pageMark.lock())
        mark->setState(isFavorite ? 2 : 1);
    if (!button)
        return;
    button->setVisible(true);
    // The handler holds the state weakly (the page owns it) and works through a
    // controls object of its own.
    const std::weak_ptr<FavoriteState> state = favorite_;
    const ItemHeaderControls self(app_, screen_.lock());
    button->addListener(
        PointerEvents::Click,
        [self, state](Event&) {
            if (const auto s = state.lock()) {
                ItemHeaderControls c = self;
                c.favorite_ = s;
                c.toggle();
            }
        },
        owner);
}

void ItemHeaderControls::toggle()
{
    const ScreenPtr screen = screen_.lock();
    if (!screen || !favorite_)
        return;
    const bool adding = !favorite_->on;
    const int state = adding ? 2 : 1;
    if (const auto icon = std::dynamic_pointer_cast<TwoStateView>(control(QStringLiteral("iconFav"))))
        icon->setState(state);
    if (const auto mark = favorite_->pageMark.lock())
        mark->setState(state);
    if (const auto mark = markOf(screen->caller.lock()))
        mark->setState(state);
    Datas* datas = app_.get<Datas>();
    if (adding) {
        const Favorite f = favorite_->entry ? favorite_->entry() : Favorite{};
        if (datas)
            datas->addToFavorite(f.title, f.subtitle, f.subtext, f.image, screen->targetView(), screen->targetViewId(),
                                 screen->systemCall(), screen->datas.str(QStringLiteral("preset")), headerTitle());
    } else if (datas) {
        datas->removeFromFavorite(screen->targetView(), screen->targetViewId());
    }
    favorite_->on = adding;
    if (favorite_->changed)
        favorite_->changed(adding);
}

QString ItemHeaderControls::shareMessage(const Initialize& app, const Record& preset, const QString& title)
{
    const Conf* conf = app.get<Conf>();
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
        if (owner.expired() || state != 2)
            return;
        const NodePtr box = holder->child(QStringLiteral("iconCont"));
        if (Loaders* loaders = a->get<Loaders>())
            loaders->iconpack(QStringLiteral("item_icon_favorite"), box ? box : holder, iconsFolder);
    });
}

/*
 * Holds the favourite flag of a screen and carries a change of it to the marks, the screen and the
 * stored list. wire() builds the control, hands it to the screen and hooks the button; a click
 * then runs through click() and toggle() into set(), the one place that changes the flag after
 * construction. The screen owns the control, while the control holds the screen weakly, so the two
 * don't keep each other alive.
 */
#include "Startup/FavoriteControl.h"

#include "Initialize.h"
#include "Startup/Datas.h"
#include "Startup/Effects.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"

namespace {

const QString kIcon = QStringLiteral("subMenu.iconFav");
const QString kButton = QStringLiteral("subMenu.favBtn");

// Tells a pointer that was never set from one whose object has gone, since expired() is true for
// both. Owner order compares the control blocks, so only a pointer without one ranks equal to a
// default-constructed one.
bool isEmpty(const std::weak_ptr<const void>& w)
{
    const std::weak_ptr<const void> none;
    return !w.owner_before(none) && !none.owner_before(w);
}

} // namespace

FavoriteControl::FavoriteControl(Initialize& app, const ScreenPtr& screen, Wiring wiring)
    : app_(app), screen_(screen), wiring_(std::move(wiring))
{
    // View and id are replaced as a pair: a targetId given without a targetView gives way to the
    // screen's id.
    if (wiring_.targetView.isEmpty() && screen) {
        wiring_.targetView = screen->targetView();
        wiring_.targetId = screen->targetViewId();
    }
    const Datas* datas = app_.get<Datas>();
    // A state given by the wiring wins and the store isn't asked. With neither that nor Datas, the
    // control starts as not a favourite.
    on_ = wiring_.isFavorite ? *wiring_.isFavorite
                             : datas && datas->checkIfFavorite(wiring_.targetView, wiring_.targetId,
                                                               screen ? screen->systemCall() : QString());
}

// The button can outlive this control, and its listener holds a bare pointer to it.
FavoriteControl::~FavoriteControl()
{
    if (const NodePtr button = button_.lock())
        button->removeListener(listener_);
}

std::shared_ptr<FavoriteControl> FavoriteControl::wire(Initialize& app, const ScreenPtr& screen, Wiring wiring)
{
    if (!screen)
        return nullptr;
    // The earlier wiring goes first: its click listener leaves with it.
    screen->favorite.reset();
    auto control = std::make_shared<FavoriteControl>(app, screen, std::move(wiring));
    screen->favorite = control;
    screen->isFavorite = control->on_;
    if (const NodePtr icon = control->part(kIcon))
        icon->setVisible(true);
    control->show(control->on_ ? 2 : 1);
    if (const NodePtr button = control->part(kButton)) {
        button->setVisible(true);
        control->button_ = button;
        // A shared pointer in the listener would let the button keep the control alive after the
        // screen has dropped it.
        FavoriteControl* self = control.get();
        control->listener_ = button->addListener(PointerEvents::Click, [self](Event&) { self->click(); },
                                                 control->alive_);
    }
    return control;
}

void FavoriteControl::disable(const ScreenPtr& screen)
{
    if (!screen)
        return;
    screen->favorite.reset();
    if (!screen->headerBar)
        return;
    for (const QString& name : {kIcon, kButton})
        if (const NodePtr part = screen->headerBar->find(name))
            part->setVisible(false);
}

NodePtr FavoriteControl::part(const QString& name) const
{
    const ScreenPtr screen = screen_.lock();
    return screen && screen->headerBar ? screen->headerBar->find(name) : nullptr;
}

void FavoriteControl::show(int state) const
{
    if (const auto icon = std::dynamic_pointer_cast<TwoStateView>(part(kIcon)))
        icon->setState(state);
    if (const auto mark = wiring_.pageMark.lock())
        mark->setState(state);
}

void FavoriteControl::click()
{
    // An owner that was set and has gone makes the click do nothing. One that was never set must
    // not count as gone, or such a wiring would ignore its clicks.
    if (!isEmpty(wiring_.owner) && wiring_.owner.expired())
        return;
    if (wiring_.feedback)
        if (Effects* effects = app_.get<Effects>())
            effects->playVibration(QStringLiteral("Tap"));
    toggle();
}

void FavoriteControl::set(bool favorite)
{
    const ScreenPtr screen = screen_.lock();
    // Setting the present state again stores nothing and doesn't call wiring_.changed.
    if (!screen || favorite == on_)
        return;
    on_ = favorite;
    screen->isFavorite = favorite;
    const int state = favorite ? 2 : 1;
    show(state);
    if (const auto mark = markOf(screen->caller.lock()))
        mark->setState(state);
    Datas* datas = app_.get<Datas>();
    if (favorite) {
        Entry e;
        // The entry is asked for at the moment of the addition, so it carries the content's texts
        // as they are then, not as they were when it was wired.
        if (wiring_.entry)
            e = wiring_.entry();
        else
            e = {barText(*screen, QStringLiteral("TitleTF")), barText(*screen, QStringLiteral("SubtitleTF")), {}, {}, {}};
        if (datas)
            datas->addToFavorite(e.title, e.subtitle, e.subtext, e.image, wiring_.targetView, wiring_.targetId,
                                 screen->systemCall(), screen->datas.str(QStringLiteral("preset")),
                                 e.headerTitle ? *e.headerTitle : titlePair(*screen));
    } else if (datas) {
        // The target alone identifies what is removed, so no entry is built.
        datas->removeFromFavorite(wiring_.targetView, wiring_.targetId);
    }
    // Runs last, so the listener finds the flag and the marks switched and the store already
    // called. The first state set by wire() isn't reported here.
    if (wiring_.changed)
        wiring_.changed(favorite);
}

bool FavoriteControl::stored(const Initialize& app, const ScreenContainer& screen)
{
    const Datas* datas = app.get<Datas>();
    return datas && datas->checkIfFavorite(screen.targetView(), screen.targetViewId(), screen.systemCall());
}

std::shared_ptr<TwoStateView> FavoriteControl::markOf(const NodePtr& view)
{
    return view ? std::dynamic_pointer_cast<TwoStateView>(view->child(QStringLiteral("favoriteMC"))) : nullptr;
}

QString FavoriteControl::barText(const ScreenContainer& screen, const QString& field)
{
    const auto tf = screen.headerBar ? std::dynamic_pointer_cast<TextField>(screen.headerBar->child(field)) : nullptr;
    return tf ? tf->text() : QString();
}

// "News" and "Today" give "News||Today"; a screen without a bar gives just "||".
QString FavoriteControl::titlePair(const ScreenContainer& screen)
{
    return barText(screen, QStringLiteral("TitleTF")) + QStringLiteral("||") +
           barText(screen, QStringLiteral("SubtitleTF"));
}

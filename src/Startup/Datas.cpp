/*
 * Edits the user's records in Defaults, asks the server about notifications and consent, and shows
 * the results on the nodes it is handed. Favourites and tutorial locks are changed in the live
 * maps of Defaults first and then written with storeMap. Server answers and finished tweens come
 * back later, so callbacks that use this object hold alive_ weakly and stop once it has expired;
 * nodes are held weakly as well. A notification answer runs through unreadCount to applyCounter, a
 * consent answer through setConsent to Stats. Overlapping row removals share movingRows_, which
 * records where each moving row will end.
 */
#include "Startup/Datas.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Messages.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "runtime/Json.h"
#include "display/Node.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"

#include <QJsonDocument>

#include <algorithm>

namespace {
constexpr double kRowSlideSeconds = 0.5;
constexpr double kRowsMoveSeconds = 0.5;
constexpr int kToastDuration = 3;

// Trimmed because the text becomes part of a favourite key: " 12 " has to find "item_12".
QString idText(const QJsonValue& v)
{
    return Loose::text(v).trimmed();
}
} // namespace

Datas::Datas(Initialize& app) : app_(app) {}

Defaults& Datas::defaults() const
{
    return app_.need<Defaults>();
}

QString Datas::language(const QString& key) const
{
    return Conf::userText(app_, key);
}

void Datas::toast(const QString& text) const
{
    // Forced: shown even when the user switched messages off.
    if (Messages* messages = app_.get<Messages>())
        messages->showToast(text, kToastDuration, true);
}

// Without a stage the event is dropped, not kept for later.
void Datas::raiseOnStage(const QString& type) const
{
    if (Stage* stage = appStage(app_))
        stage->dispatch(type);
}

// "item" and "12" give "item_12". With an empty id the underscore stays, as in "item_", so lookups
// and removals must build their keys here too.
QString Datas::favoriteKey(const QString& targetView, const QString& targetId)
{
    return targetView + QLatin1Char('_') + targetId;
}

// The key alone decides: the system call is stored in the record but plays no part in the match.
bool Datas::checkIfFavorite(const QString& targetView, const QString& targetId, const QString& systemCall) const
{
    Q_UNUSED(systemCall);
    return defaults().activeFavorites.contains(favoriteKey(targetView, targetId));
}

void Datas::storeFavorites()
{
    defaults().storeMap(Defaults::Map::ActiveFavorites);
}

namespace {
const QString kFavOrder = QStringLiteral("fav_order");
} // namespace

// Returns copies, so a caller may remove favourites while it walks the list. Entries that are not
// objects are left out.
std::vector<std::pair<QString, QJsonObject>> Datas::favoritesInOrder() const
{
    const QJsonObject& favorites = defaults().activeFavorites;
    std::vector<std::pair<QString, QJsonObject>> out;
    for (auto it = favorites.begin(); it != favorites.end(); ++it)
        if (it.value().isObject())
            out.emplace_back(it.key(), it.value().toObject());
    // The map itself is kept by key: the order the user added them in is their own.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // A missing place counts as 0, below the 1 that the first added favourite gets. The sort
        // is stable, so such records keep the key order in which the map delivers them.
        return Loose::real(a.second.value(kFavOrder), 0) < Loose::real(b.second.value(kFavOrder), 0);
    });
    return out;
}

void Datas::addToFavorite(const QString& title, const QString& subtitle, const QString& subtext, const QString& image,
                          const QString& targetView, const QString& targetId, const QString& systemCall,
                          const QString& preset, const QString& headerTitle)
{
    const QString key = favoriteKey(targetView, targetId);
    QJsonObject& favorites = defaults().activeFavorites;
    if (favorites.contains(key)) {
        toast(language(QStringLiteral("FAVORITE_PRESENT")));
        return;
    }
    // The new place is the highest one in use plus 1, not the number of favourites plus 1. With
    // places 1 and 3 left after a removal, the next is 4; counting would give 3 a second time and
    // lose the order of the two.
    double order = 0;
    for (const QJsonValue& f : favorites)
        order = std::max(order, Loose::real(f.toObject().value(kFavOrder), 0));
    favorites.insert(key, QJsonObject{
                              {QStringLiteral("fav_title"), title},
                              {QStringLiteral("fav_subtitle"), subtitle},
                              {QStringLiteral("fav_subtext"), subtext},
                              {QStringLiteral("fav_image"), image},
                              {QStringLiteral("fav_targetView"), targetView},
                              {QStringLiteral("fav_targetViewId"), targetId},
                              {QStringLiteral("fav_systemCall"), systemCall},
                              {QStringLiteral("fav_preset"), preset},
                              {QStringLiteral("fav_target_hb_title"), headerTitle},
                              {kFavOrder, order + 1},
                          });
    storeFavorites();
    toast(language(QStringLiteral("FAVORITE_ADDED")));
}

// The record is removed and saved before the row starts to slide, so leaving the list halfway
// loses nothing. A key that is not stored skips the save, but the row still slides out or the
// toast still shows.
void Datas::removeFromFavorite(const QString& targetView, const QString& targetId, const std::shared_ptr<Node>& row)
{
    const QString key = favoriteKey(targetView, targetId);
    QJsonObject& favorites = defaults().activeFavorites;
    if (favorites.contains(key)) {
        favorites.remove(key);
        storeFavorites();
    }
    if (row)
        slideOutRow(row);
    else
        toast(language(QStringLiteral("FAVORITE_REMOVED")));
}

// A moving row's y is only a point on its way, so positions are compared by the recorded end of
// the move.
double Datas::restingY(const std::shared_ptr<Node>& row)
{
    const auto it = movingRows_.find(row);
    return it != movingRows_.end() ? it->second : row->y();
}

// The row leaves to the left by the base width while it fades. It stays a child of its container
// until the slide is over, and only then do the rows below close the gap.
void Datas::slideOutRow(const std::shared_ptr<Node>& row)
{
    const Stg* stg = app_.get<Stg>();
    const double outX = -(stg ? stg->baseW : 0.0);
    const std::weak_ptr<Node> weakRow = row;
    const std::weak_ptr<int> alive = alive_;
    TweenVars vars;
    vars.to = {{QStringLiteral("x"), outX}, {QStringLiteral("alpha"), 0.0}};
    vars.onComplete = [this, alive, weakRow] {
        // The list may have been left (or rebuilt) while the row slid out.
        const std::shared_ptr<Node> gone = weakRow.lock();
        // alive is tested before any member is used, since `this` may be gone by now. A row that
        // was destroyed needs no further work.
        if (alive.expired() || !gone)
            return;
        // A row already taken out of its container leaves no gap to close.
        const std::shared_ptr<Node> container = gone->parentPtr();
        if (!container)
            return;
        // Sweeps out rows destroyed before their move could finish. The map orders its keys by
        // owner, so expired keys still keep their place and can be erased.
        std::erase_if(movingRows_, [](const auto& entry) { return entry.first.expired(); });
        // The slot is read before the row's entry is erased: if the row was itself still moving
        // up, its y would name the wrong place and the wrong rows would be picked below.
        const double rowY = restingY(gone);
        const double rowHeight = gone->height();
        movingRows_.erase(gone);
        container->removeChild(gone);
        // Each row below moves to the slot above its own resting place, not by the
        // height from where it is now: a removal while an earlier one still moves the
        // rows would leave them between slots.
        // Copy first: the children list is the container's own.
        const std::vector<std::shared_ptr<Node>> rest = container->children();
        // With rows 50 high resting at 0, 50, 100 and 150, removing the one at 50 sends 100 to 50
        // and 150 to 100. If the row now bound for 50 is removed while the last is still at 130,
        // the last counts as resting at 100 and is sent to 50.
        for (const auto& other : rest) {
            const double from = restingY(other);
            // Rows at or above the freed slot stay where they are.
            if (from <= rowY)
                continue;
            const double to = from - rowHeight;
            // Recorded before the tween starts, so a removal that finishes during the move already
            // reckons with the new slot.
            movingRows_[other] = to;
            const std::weak_ptr<Node> weakOther = other;
            TweenVars up;
            up.to = {{QStringLiteral("y"), to}};
            up.onComplete = [this, alive, weakOther, to] {
                // A later move that took this one over keeps its own entry.
                if (alive.expired())
                    return;
                const auto it = movingRows_.find(weakOther);
                // Both values are copies of the same number, so the exact comparison holds for the
                // move that wrote the entry.
                if (it != movingRows_.end() && it->second == to)
                    movingRows_.erase(it);
            };
            app_.tweens().to(other, kRowsMoveSeconds, std::move(up));
        }
    };
    app_.tweens().to(row, kRowSlideSeconds, std::move(vars));
}

// Ids without a favourite change nothing, yet the save and the event follow even when both lists
// are empty. The event comes last, so listeners read the map already trimmed.
void Datas::refreshFavorites(const QJsonArray& outdatedCategoryIds, const QJsonArray& outdatedItemIds)
{
    QJsonObject& favorites = defaults().activeFavorites;
    for (const QJsonValue& id : outdatedItemIds)
        favorites.remove(favoriteKey(QStringLiteral("item"), idText(id)));
    for (const QJsonValue& id : outdatedCategoryIds)
        favorites.remove(favoriteKey(QStringLiteral("itemlist"), idText(id)));
    storeFavorites();
    raiseOnStage(FavoritesRefreshed);
}

bool Datas::sendsUser() const
{
    return defaults().sendsUserId();
}

HttpRequest Datas::activeNotificationsRequest() const
{
    const AppConfig& config = app_.config();
    FormVars vars{
        {QStringLiteral("appkey"), config.APP_KEY},
        {QStringLiteral("option"), AppConstants::QEL_CODENAME},
        {QStringLiteral("os"), config.OPERATING_SYSTEM},
        {QStringLiteral("view"), QStringLiteral("notifications")},
        {QStringLiteral("task"), QStringLiteral("active")},
        {QStringLiteral("l"), defaults().usergroups},
    };
    // `u` is left out altogether for other users, not sent empty.
    if (sendsUser())
        vars.append({QStringLiteral("u"), defaults().userid});
    // The base address ends with "/": one slash before the script, not two.
    return HttpRequest::get(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), std::move(vars));
}

// With active a, b, c and read b, x, the entry x is dropped, b counts as read, and 3 - 1 leaves 2
// unread. Changes `read` in place, so pass the live map only when it should be trimmed.
int Datas::unreadCount(const QJsonObject& active, QJsonObject& read)
{
    int readAndActive = 0;
    for (auto it = read.begin(); it != read.end();) {
        if (active.contains(it.key())) {
            ++readAndActive;
            ++it;
        } else {
            // erase() already returns the following entry; stepping on as well would skip one.
            it = read.erase(it);
        }
    }
    return std::max(0, static_cast<int>(active.size()) - readAndActive);
}

// A failed request or an unreadable answer is only logged: the stored map and the number on show
// stay as they were.
void Datas::refreshNotificationCounter(const std::shared_ptr<Node>& headerIcons)
{
    const std::weak_ptr<int> alive = alive_;
    const std::weak_ptr<Node> icons = headerIcons;
    app_.platform().http->send(activeNotificationsRequest(), [this, alive, icons](const HttpResponse& response) {
        if (alive.expired())
            return;
        if (!response.ok) {
            app_.debug(QStringLiteral("notifications"),
                       QStringLiteral("active notifications: no answer (%1)").arg(response.error));
            return;
        }
        QString why;
        const std::optional<Record> answer = Record::parse(response.body, &why);
        if (!answer) {
            app_.debug(QStringLiteral("notifications"), QStringLiteral("active notifications: ") + why);
            return;
        }
        Defaults& d = defaults();
        // A missing or non-object field becomes an empty map, so the unread number is 0 and the
        // counter is hidden.
        d.activeNotifications = answer->value(QStringLiteral("activeNotifications")).toObject();
        const int unread = unreadCount(d.activeNotifications, d.readNotifications);
        d.storeMap(Defaults::Map::ActiveNotifications);
        // The data is stored even when the header has gone; only the display is skipped.
        if (const std::shared_ptr<Node> target = icons.lock())
            applyCounter(target, unread);
    });
}

// headerIcons must not be null here; the caller has locked it. A header without the button or its
// counter is left alone.
void Datas::applyCounter(const std::shared_ptr<Node>& headerIcons, int unread)
{
    const std::shared_ptr<Node> counter = headerIcons->find(QStringLiteral("notificationsBtn.notificationCounter"));
    if (!headerIcons->child(QStringLiteral("notificationsBtn")) || !counter)
        return;
    if (auto total = std::dynamic_pointer_cast<TextField>(counter->child(QStringLiteral("totalNotifications"))))
        total->setText(QString::number(unread));
    // At 0 the counter is hidden and the method ends before the animation.
    counter->setVisible(unread > 0);
    if (unread <= 0)
        return;
    Tweens& tweens = app_.tweens();
    const std::weak_ptr<Node> weakCounter = counter;
    TweenVars tilt;
    // After one second the counter tilts and shrinks to 75% in a quarter of a second, then springs
    // back over one second.
    tilt.delay = 1;
    tilt.to = {{QStringLiteral("rotation"), -45.0}, {QStringLiteral("scaleX"), 0.75}, {QStringLiteral("scaleY"), 0.75}};
    // Captures no `this`, so the second half still runs if this object goes first, but the tweens
    // object, held by reference, must still exist then.
    tilt.onComplete = [weakCounter, &tweens] {
        if (const std::shared_ptr<Node> c = weakCounter.lock()) {
            TweenVars back;
            back.to = {{QStringLiteral("rotation"), 0.0}, {QStringLiteral("scaleX"), 1.0}, {QStringLiteral("scaleY"), 1.0}};
            back.easeNamed(QStringLiteral("Elastic.easeOut"));
            tweens.to(c, 1.0, std::move(back));
        }
    };
    tweens.to(counter, 0.25, std::move(tilt));
}

void Datas::updateNotifications(const QString& notificationId)
{
    Defaults& d = defaults();
    // Read once is read: a second tap changes nothing stored.
    if (d.readNotifications.contains(notificationId))
        return;
    // The map key is what unreadCount compares with the active notifications, so it must be the id
    // the server uses there.
    d.readNotifications.insert(notificationId, QJsonObject{{QStringLiteral("id"), notificationId}});
    d.storeMap(Defaults::Map::ReadNotifications);
}

// Locking twice, like unlocking what is not locked, returns early and spares a write to the store.
void Datas::lockTutorial(const QString& tutorialId)
{
    Defaults& d = defaults();
    if (d.lockedTutorials.contains(tutorialId))
        return;
    d.lockedTutorials.insert(tutorialId, QJsonObject{{QStringLiteral("id"), tutorialId}});
    d.storeMap(Defaults::Map::LockedTutorials);
}

void Datas::unlockTutorial(const QString& tutorialId)
{
    Defaults& d = defaults();
    if (!d.lockedTutorials.contains(tutorialId))
        return;
    d.lockedTutorials.remove(tutorialId);
    d.storeMap(Defaults::Map::LockedTutorials);
}

bool Datas::tutorialLocked(const QString& tutorialId) const
{
    return defaults().lockedTutorials.contains(tutorialId);
}

void Datas::checkUserLoggedFlag(const std::shared_ptr<Node>& headerIcons) const
{
    if (!headerIcons)
        return;
    const std::shared_ptr<Node> button = headerIcons->child(QStringLiteral("userBtn"));
    if (!button)
        return;
    // State 2 shows a logged-in user, state 1 one who is not. A button without this view is left
    // unchanged.
    if (auto flag = std::dynamic_pointer_cast<TwoStateView>(button->child(QStringLiteral("loggedMC"))))
        flag->setState(defaults().userLogged ? 2 : 1);
}

void Datas::updateUserid(const QString& value)
{
    defaults().storeUserid(value);
}

void Datas::updateEmail(const QString& value)
{
    defaults().storeEmail(value);
}

void Datas::updatePassword(const QString& plain)
{
    defaults().storePassword(plain);
}

void Datas::updateWebtoken(const QString& value)
{
    defaults().storeWebtoken(value);
}

void Datas::updateUserbarcode(const QString& value)
{
    defaults().storeUserbarcode(value);
}

void Datas::updateBarcodeBtnLabel(const QString& value)
{
    defaults().storeBarcodeBtnLabel(value);
}

void Datas::updateKeepMeLogged(bool value)
{
    defaults().storeKeepMeLogged(value);
}

HttpRequest Datas::gdprRequest(const QString& action) const
{
    const AppConfig& config = app_.config();
    // Without Dev the id is sent empty; the request is still made.
    const Dev* dev = app_.get<Dev>();
    FormVars vars{
        {QStringLiteral("appkey"), config.APP_KEY},
        {QStringLiteral("option"), AppConstants::QEL_CODENAME},
        {QStringLiteral("view"), QStringLiteral("gdpr")},
        {QStringLiteral("id"), dev ? dev->deviceId : QString()},
    };
    if (sendsUser())
        vars.append({QStringLiteral("u"), defaults().userid});
    vars.append({QStringLiteral("action"), action});
    return HttpRequest::post(QUrl(config.DOMAIN_ROOT + QStringLiteral("index.php")), std::move(vars));
}

// Only the exact text "accepted" enables collection; "declined", an empty text or any other value
// turns the flag off. Both fields are set before Stats is called, because the call passes no
// status along.
void Datas::setConsent(const QString& status)
{
    Defaults& d = defaults();
    d.gdprStatus = status;
    d.gdprEnabled = status == QLatin1String("accepted");
    if (Stats* stats = app_.get<Stats>())
        stats->enableCollection();
}

// The choice alone changes nothing here: the consent follows what the server answers. If "accept"
// is answered with "declined", the flag ends up off.
void Datas::gdprConsent(const QString& action)
{
    QString sent;
    if (action == QLatin1String("decline"))
        sent = QStringLiteral("declined");
    else if (action == QLatin1String("accept"))
        sent = QStringLiteral("accepted");
    const std::weak_ptr<int> alive = alive_;
    app_.platform().http->send(gdprRequest(sent), [this, alive](const HttpResponse& response) {
        if (alive.expired())
            return;
        // A failed request, an unreadable body and a missing field all end in the same way.
        const std::optional<Record> answer = response.ok ? Record::parse(response.body) : std::nullopt;
        if (!answer || !answer->contains(QStringLiteral("gdprConsent"))) {
            // Without a readable answer the consent stays as it was.
            app_.debug(QStringLiteral("application"), QStringLiteral("consent: no usable answer"));
            return;
        }
        const QJsonValue consent = answer->value(QStringLiteral("gdprConsent"));
        // A value that is present but not a string, such as null, becomes an empty status and so
        // switches consent off, unlike a missing field.
        setConsent(consent.isString() ? consent.toString() : QString());
    });
}

// The callback captures nothing, so it needs no alive_ check.
void Datas::updateGdprConsent()
{
    app_.platform().http->send(gdprRequest(defaults().gdprStatus), [](const HttpResponse&) {});
}

// Applies the setting as it is at this moment, so it has to be called again after audioEnabled
// changes.
void Datas::checkAudioStatus()
{
    app_.platform().sounds->setVolume(defaults().audioEnabled ? 1.0 : 0.0);
}

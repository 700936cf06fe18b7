#pragma once

#include "platform/Http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class Initialize;
class Defaults;
class Node;

// The user's own data: favourites, notification read state and the unread counter,
// tutorial locks, the stored user fields, the analytics consent and the sound switch.
// Every change goes into Defaults and, for stored values, into the store at once.
class Datas {
public:
    explicit Datas(Initialize& app);

    // Event on the stage once outdated favourites have been dropped.
    static inline const QString FavoritesRefreshed = QStringLiteral("favoritesRefreshed");

    // --- favourites, keyed by target view + "_" + target id
    static QString favoriteKey(const QString& targetView, const QString& targetId);
    bool checkIfFavorite(const QString& targetView = {}, const QString& targetId = {},
                         const QString& systemCall = {}) const;
    // The stored favourites (key, record), oldest first: each record keeps the place it
    // was added at (fav_order); records stored without one come first, by key.
    std::vector<std::pair<QString, QJsonObject>> favoritesInOrder() const;
    // The first record under a key wins: adding it again only says it is there.
    void addToFavorite(const QString& title, const QString& subtitle, const QString& subtext, const QString& image,
                       const QString& targetView, const QString& targetId = {}, const QString& systemCall = {},
                       const QString& preset = {}, const QString& headerTitle = {});
    // With a row of the favourites list the row slides out and the rows below move
    // up into the slots above them (also while an earlier removal still moves them);
    // without one a toast confirms.
    void removeFromFavorite(const QString& targetView, const QString& targetId,
                            const std::shared_ptr<Node>& row = {});
    // Drops the favourites of outdated categories and items (ids as the server sends
    // them: texts or numbers), saves once and raises "favoritesRefreshed".
    void refreshFavorites(const QJsonArray& outdatedCategoryIds, const QJsonArray& outdatedItemIds);

    // --- notifications
    // Asks the server which notifications are active and shows the unread number on
    // the home header's icons (when they are still there when the answer comes).
    void refreshNotificationCounter(const std::shared_ptr<Node>& headerIcons);
    // The unread number of an answer: read entries that are no longer active are
    // dropped from `read`; never below 0.
    static int unreadCount(const QJsonObject& active, QJsonObject& read);
    void updateNotifications(const QString& notificationId);
    HttpRequest activeNotificationsRequest() const;

    // --- tutorials
    void lockTutorial(const QString& tutorialId);
    void unlockTutorial(const QString& tutorialId);
    bool tutorialLocked(const QString& tutorialId) const;

    // The user button of the home header shows whether the server knows the user.
    void checkUserLoggedFlag(const std::shared_ptr<Node>& headerIcons) const;

    // --- stored user fields (each sets Defaults, writes the store and saves)
    void updateUserid(const QString& value);
    void updateEmail(const QString& value);
    // The password and the web token go to the secure store only.
    void updatePassword(const QString& plain);
    void updateWebtoken(const QString& value);
    void updateUserbarcode(const QString& value);
    void updateBarcodeBtnLabel(const QString& value);
    void updateKeepMeLogged(bool value);

    // --- consent and sound
    // "accept" sends "accepted", "decline" "declined", anything else ""; the answer
    // sets the consent state that analytics obeys.
    void gdprConsent(const QString& action = QStringLiteral("decline"));
    // Reports the current consent status; the answer is not read.
    void updateGdprConsent();
    HttpRequest gdprRequest(const QString& action) const;
    // Sets the consent status; analytics collects only with "accepted", and stops at
    // once when consent goes.
    void setConsent(const QString& status);
    // Mutes every sound when the user switched sounds off.
    void checkAudioStatus();

private:
    Defaults& defaults() const;
    QString language(const QString& key) const;
    void toast(const QString& text) const;
    void raiseOnStage(const QString& type) const;
    void storeFavorites();
    void slideOutRow(const std::shared_ptr<Node>& row);
    // Where a row of the favourites list comes to rest: the end of its move up, or its y.
    double restingY(const std::shared_ptr<Node>& row);
    void applyCounter(const std::shared_ptr<Node>& headerIcons, int unread);
    // The user id sent as `u`: only for a logged-in user that has one.
    bool sendsUser() const;

    Initialize& app_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Rows of the favourites list moving up, and the y each moves to.
    std::map<std::weak_ptr<Node>, double, std::owner_less<std::weak_ptr<Node>>> movingRows_;
};

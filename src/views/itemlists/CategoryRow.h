#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "views/itemlists/ListStyle.h"
#include "display/StyleSheet.h"
#include "runtime/Json.h"

#include <QJsonValue>
#include <QString>

#include <memory>

class FavoriteControl;
class Initialize;
class ListFavoriteMark;
class TextField;
class TwoStateView;

// The category header: the first view of an item list's first page. It shows the
// category's picture, name, a counter and the HTML description over its background,
// with a divider below; it wires the header bar's favourite toggle for the category and
// shows the favourite state in a mark of its own.
//
// Its creator sets name ("cat-" + id) and the row properties (ListRow): screenContainer,
// parentContainer (the content area), opacity and datas (the header record: id, name,
// image, description, itemcount, childrencount), places it at the content area's nextY
// and adds it. When first shown it lays itself out, sets parentContainer.nextY to its
// height and dispatches ItemlistPage::CategoryLoaded on parentContainer, once; its
// height does not change afterwards.
class CategoryRow : public ListRowView, public ListRow {
public:
    explicit CategoryRow(Initialize& app, QString className = QStringLiteral("CategoryRow"));
    ~CategoryRow() override;
    QString kind() const override { return className_; }

    // --- state
    bool isFavorite = false;
    // The height it reported (H).
    double reportedHeight() const { return height_; }
    // Whether it wired the header bar's favourite control.
    bool favoriteWired() const { return favoriteWired_; }

    std::shared_ptr<ListFavoriteMark> favoriteMC() const;

    // The description's style sheet from the preset (body, h1-h6, a, strong, ul).
    static StyleSheet descriptionStyleSheet(const Record& preset);

    // The favourite toggle (clicks on the header bar's favBtn, through the screen's
    // FavoriteControl).
    void handleAddToFavorite();
    void handleRemoveFromFavorite();

protected:
    void layout() override;
    // The centred layout puts the picture on top and the texts centred below it.
    virtual bool centered() const { return false; }

private:
    // What the header shows, decided before the layout.
    struct Blocks {
        bool picture, title, counter, description;
        QString name, count, html;
    };
    // The unit p, the width W and the parts both layouts place.
    struct Parts {
        double pp, W;
        NodePtr box;
        double picW, picH;
        std::shared_ptr<TextField> title, counter, description;
    };
    Parts parts() const;
    // The two vertical layouts; each returns the header's height.
    double layoutLeft(const Blocks& blocks);
    double layoutCentered(const Blocks& blocks);
    void wireFavorite();
    Record preset() const;

    Initialize& app_;
    QString className_;
    bool favoriteWired_ = false;
    std::weak_ptr<FavoriteControl> favorite_;
    double height_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The header with the picture on top and the texts centred below it.
class CategoryRow_centered : public CategoryRow {
public:
    explicit CategoryRow_centered(Initialize& app) : CategoryRow(app, QStringLiteral("CategoryRow_centered")) {}

protected:
    bool centered() const override { return true; }
};

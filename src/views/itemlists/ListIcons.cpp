/*
 * Loads icon-pack pictures into the marks of list rows. A ListIconClip waits until it has a name,
 * a folder and its first showing, while a ListFavoriteMark fetches its icon only for state 2.
 */
#include "views/itemlists/ListIcons.h"

#include "Initialize.h"
#include "Startup/Loaders.h"

ListIconClip::ListIconClip(Initialize& app) : app_(app) {}

void ListIconClip::setIconsFolder(const QString& folder)
{
    folder_ = folder;
    tryLoad();
}

void ListIconClip::onFirstShown()
{
    tryLoad();
    Node::onFirstShown();
}

void ListIconClip::tryLoad()
{
    if (started_ || !folder_ || !firstShownDone() || iconName_.isEmpty())
        return;
    // Set even when no loader is found, so each clip tries once; a folder given later is stored
    // but loads nothing.
    started_ = true;
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->iconpack(iconName_, child(QStringLiteral("iconCont")), folder_);
}

ListFavoriteMark::ListFavoriteMark(Initialize& app) : app_(app)
{
    setLoader([this](int state, const NodePtr& holder) {
        if (state != 2 || !folder_ || iconName_.isEmpty() || !holder)
            return;
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->iconpack(iconName_, holder->child(QStringLiteral("iconCont")), folder_);
    });
}

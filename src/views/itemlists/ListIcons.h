#pragma once

#include "display/Node.h"
#include "display/TwoStateView.h"

#include <QString>

#include <optional>

class Initialize;

// The small icon views of list rows: a box `iconCont` that one icon of the server's
// icon pack is loaded into, from the folder its owner hands over (icons_folder) before
// the icon loads. A clip that was never given a folder loads nothing; "" is the app's
// default folder.

// One state: the icon loads when the clip is first shown (or when it gets its folder,
// if that comes later).
class ListIconClip : public Node {
public:
    explicit ListIconClip(Initialize& app);
    QString kind() const override { return QStringLiteral("ListIconClip"); }

    void setIconName(const QString& name) { iconName_ = name; }
    const QString& iconName() const { return iconName_; }
    void setIconsFolder(const QString& folder);
    const std::optional<QString>& iconsFolder() const { return folder_; }
    bool loadStarted() const { return started_; }

protected:
    void onFirstShown() override;

private:
    void tryLoad();

    Initialize& app_;
    QString iconName_;
    std::optional<QString> folder_;
    bool started_ = false;
};

// The favourite mark: two states, the first shows nothing, the second loads the icon
// into its holder's `iconCont` the first time it is current once shown.
class ListFavoriteMark : public TwoStateView {
public:
    explicit ListFavoriteMark(Initialize& app);
    QString kind() const override { return QStringLiteral("ListFavoriteMark"); }

    void setIconName(const QString& name) { iconName_ = name; }
    const QString& iconName() const { return iconName_; }
    void setIconsFolder(const QString& folder) { folder_ = folder; }
    const std::optional<QString>& iconsFolder() const { return folder_; }

private:
    Initialize& app_;
    QString iconName_;
    std::optional<QString> folder_;
};

#pragma once

#include "platform/Images.h"
#include "display/Node.h"

#include <QString>

#include <memory>
#include <optional>

class Initialize;

// Puts images into views: server and packaged images into a container, fitted into
// an area from the container's origin (scaled, aligned, cropped), optionally faded
// in and announced by an event on the container; and icons of the server's icon
// pack. The fitted image becomes a child of the container.
//
// A load holds its container weakly: when the answer comes after the container was
// destroyed, or removed from the tree it was in when the load started, nothing
// happens (no image, no event). A container merely hidden still gets its image.
// Server addresses stay inside the server base URL (Helper::serverResource): one that
// leaves it is not asked for and fails as a load does.
class Loaders {
public:
    explicit Loaders(Initialize& app);
    ~Loaders();
    Loaders(const Loaders&) = delete;
    Loaders& operator=(const Loaders&) = delete;

    // Loads `image` (a full address) into the area width x height (0: the container's
    // current width or height). On success: the image is added, `eventName` (when not
    // "") is dispatched on the container, then the image fades in over `tweenTime`
    // seconds when above 0. On failure: `eventName` + "_error" on the container, which
    // stays empty. `name` names the image node ("imgLoader" when empty);
    // `registration` and `caller` change nothing.
    void loadImage(const QString& image, double tweenTime, const NodePtr& container, double width = 0,
                   double height = 0, const QString& name = {},
                   const QString& scale = QStringLiteral("proportionalInside"),
                   const QString& vAlign = QStringLiteral("center"), const QString& hAlign = QStringLiteral("center"),
                   bool registration = false, const QString& eventName = {}, bool noCache = false, bool crop = true,
                   const QString& caller = {});

    // As loadImage, but the alternative address is loaded when the first fails, and
    // there is no fade-in.
    void loadImageAlternate(const QString& image, const QString& alternative, double tweenTime,
                            const NodePtr& container, double width = 0, double height = 0, const QString& name = {},
                            const QString& scale = QStringLiteral("proportionalInside"),
                            const QString& vAlign = QStringLiteral("center"),
                            const QString& hAlign = QStringLiteral("center"), bool registration = false,
                            const QString& eventName = {}, bool noCache = false, bool crop = true);

    // An icon of the icon pack: the server base URL + "images/" + folder + "/" + name +
    // ".png", fitted into the container's current size, not cropped, not faded. No
    // folder: nothing is loaded. An empty folder: Conf.Params.default_icons_folder.
    // After the load, actionOnLoad "nextFrame" moves the target to its next state and
    // "play" starts it (the target must be a FrameStates view). When the icon fails,
    // the container is removed from its parent so no empty icon box remains.
    void iconpack(const QString& iconName, const NodePtr& container, const std::optional<QString>& folder,
                  const QString& scale = QStringLiteral("proportionalInside"),
                  const QString& vAlign = QStringLiteral("center"), const QString& hAlign = QStringLiteral("center"),
                  const QString& actionOnLoad = {}, const NodePtr& actionTarget = {});

    // The address iconpack loads; empty when there is no folder.
    QString iconAddress(const QString& iconName, const std::optional<QString>& folder) const;

    static inline const QString DefaultImageName = QStringLiteral("imgLoader");

private:
    struct Load;
    void start(Load load, const NodePtr& container);
    // Keeps a load's addresses inside the server (dot segments resolved); false, with
    // a debug message, when neither may be asked for.
    bool keepOnServer(ImageRequest& request) const;
    void finish(const Load& load, const std::weak_ptr<Node>& container, const ImageResult& result);

    Initialize& app_;
    // Answers that arrive after this service is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

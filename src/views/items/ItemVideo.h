#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "platform/VideoPlayer.h"

#include <QImage>
#include <QString>

#include <memory>

class Initialize;
class Event;

// The inline video of an item page: a strip of w x h base units that plays an address
// with the platform's player, each picture stretched to fill the strip (dark until the
// first arrives). Only http and https addresses play; anything else leaves the strip
// dark with a debug message, as do the player's errors. The player pauses when its
// screen is covered by another or left, goes on when that screen is on top again, and
// is released when the strip leaves the stage (its page or screen removed).
class ItemVideo : public Node {
public:
    ItemVideo(Initialize& app, double w, double h);
    ~ItemVideo() override;
    QString kind() const override { return QStringLiteral("ItemVideo"); }

    // Starts the video; the screen decides when it pauses.
    void play(const ScreenPtr& screen, const QString& address);

    VideoPlayer* player() const { return player_.get(); }
    // The last picture shown (null before the first).
    const QImage& picture() const { return picture_; }

protected:
    void onRemovedFromStage() override;

private:
    void show(const QImage& picture);
    void onScreenChange(const Event& e, bool entered);
    void release();

    Initialize& app_;
    double w_, h_;
    std::weak_ptr<ScreenContainer> screen_;
    std::unique_ptr<VideoPlayer> player_;
    QImage picture_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

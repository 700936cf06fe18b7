#pragma once

#include "views/elements/LinkRow.h"

#include <functional>
#include <memory>
#include <vector>

// Image loads that report together: each load ends (loaded or failed) through its
// container's event, and the queue calls its completion once every load has ended
// (at once when nothing was queued). Named like the view's loads ("E-Queue" + id).
class ElementImageQueue {
public:
    ElementImageQueue(Initialize& app, QString name) : app_(app), name_(std::move(name)) {}

    const QString& name() const { return name_; }
    // A load into `container`, fitted into w x h, without fade-in.
    void add(const QString& url, const NodePtr& container, double w, double h, const QString& loadName,
             const QString& scale = QStringLiteral("proportionalInside"), const QString& vAlign = QStringLiteral("center"),
             const QString& hAlign = QStringLiteral("center"));
    void start(std::function<void()> complete);
    bool started() const { return started_; }

private:
    struct Pending {
        QString url, loadName, scale, vAlign, hAlign;
        std::weak_ptr<Node> container;
        double w = 0, h = 0;
    };
    void ended();

    Initialize& app_;
    QString name_;
    std::vector<Pending> loads_;
    int open_ = 0;
    bool started_ = false;
    std::function<void()> complete_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A full-width link row whose two images load through a queue of its own, without
// fade-in. Once the queue has ended, the visible parts are restacked into one layer,
// drawableContents, with the tap area above it. With the target "none" it has no tap
// area at all. Drawn from a render cache once laid out.
class LinkRow_XL : public LinkRow {
public:
    explicit LinkRow_XL(Initialize& app) : LinkRow(app, QStringLiteral("LinkRow_XL")) {}

    std::unique_ptr<ElementImageQueue> queue; // gone once it has completed
    NodePtr drawableContents;

    // Called by the queue once every load has ended.
    void completeHandler();

protected:
    void layout() override;
    void loadBackgroundStep() override;
    bool loadIconStep() override;
    void afterOutlines() override;
    void tapStep() override;
};

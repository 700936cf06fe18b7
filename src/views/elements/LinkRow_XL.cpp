/*
 * Holds back a row's image loads and restacks the row once they have ended. During
 * LinkRow::layout() the load steps only add to the queue; afterOutlines() starts it, and its
 * completion leads to completeHandler(). With nothing queued that happens before start() returns,
 * and it destroys the queue, so start() and ended() touch no member after the completion.
 */
#include "views/elements/LinkRow_XL.h"

#include "Initialize.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"

// ------------------------------------------------------------------ the queue

void ElementImageQueue::add(const QString& url, const NodePtr& container, double w, double h, const QString& loadName,
                            const QString& scale, const QString& vAlign, const QString& hAlign)
{
    // Loads added after the start would not be counted in open_, so they are dropped.
    if (started_)
        return;
    loads_.push_back({url, loadName, scale, vAlign, hAlign, container, w, h});
}

void ElementImageQueue::start(std::function<void()> complete)
{
    if (started_)
        return;
    started_ = true;
    complete_ = std::move(complete);
    Loaders* loaders = app_.get<Loaders>();
    // Counted before any load starts, so an answer that comes at once can't end the queue early.
    open_ = int(loads_.size()) + 1;
    const std::weak_ptr<int> alive = alive_;
    for (const Pending& load : loads_) {
        const NodePtr container = load.container.lock();
        if (!container || !loaders) {
            ended();
            continue;
        }
        // Shared by both events of a load, so that it is counted once even if both come.
        auto done = std::make_shared<bool>(false);
        const auto end = [this, alive, done](Event&) {
            if (alive.expired() || *done)
                return;
            *done = true;
            ended();
        };
        // Registered before loadImage(), so an event sent during that call is not missed.
        container->once(load.loadName, end, alive_);
        container->once(load.loadName + QStringLiteral("_error"), end, alive_);
        loaders->loadImage(load.url, 0, container, load.w, load.h, load.loadName, load.scale, load.vAlign, load.hAlign,
                           false, load.loadName);
        // The call may have run code that destroyed the queue; the loop must not touch loads_
        // then.
        if (alive.expired())
            return;
    }
    loads_.clear();
    // Gives back the extra count taken above: two loads start at 3, and the completion can run
    // only from here on. It stays last because the completion may destroy this object.
    ended();
}

void ElementImageQueue::ended()
{
    if (--open_ > 0 || !complete_)
        return;
    // The completion may dispose of the queue.
    const auto complete = std::move(complete_);
    complete_ = nullptr;
    complete();
}

// ------------------------------------------------------------------ the row

void LinkRow_XL::layout()
{
    // Both exist before the base layout, whose steps add to the queue and start it.
    queue = std::make_unique<ElementImageQueue>(app_, QStringLiteral("E-Queue") + id);
    drawableContents = Node::create(QStringLiteral("drawableContents"));
    LinkRow::layout();
}

void LinkRow_XL::loadBackgroundStep()
{
    if (const NodePtr container = backgroundHolder())
        queue->add(serverUrl(bkgImage), container, row_width, row_height, QStringLiteral("background") + id,
                   AspectParams.str(QStringLiteral("element_background_scale")),
                   AspectParams.str(QStringLiteral("element_background_vAlign")),
                   AspectParams.str(QStringLiteral("element_background_hAlign")));
}

bool LinkRow_XL::loadIconStep()
{
    const NodePtr box = iconHolder();
    if (box)
        queue->add(serverUrl(AspectParams.str(QStringLiteral("element_icon"))), box, box->width(), box->height(),
                   QStringLiteral("icon") + id);
    return bool(box);
}

void LinkRow_XL::afterOutlines()
{
    const std::weak_ptr<Node> self = shared_from_this();
    queue->start([self] {
        if (const auto row = std::dynamic_pointer_cast<LinkRow_XL>(self.lock()))
            row->completeHandler();
    });
}

void LinkRow_XL::tapStep()
{
    prepareTap();
    if (action.inert())
        if (const NodePtr cta = child(QStringLiteral("CTA_button")))
            removeChild(cta);
}

// The list order is the stacking order in the new layer, from background to texts.
void LinkRow_XL::completeHandler()
{
    if (!drawableContents)
        return;
    // The text outlines are filters of their fields, so they move with them.
    for (const char* name : {"fullColorContainer", "bkgImageContainer", "iconContainer", "rowDiv", "TitleTF",
                             "SubtitleTF", "DetailsTF"})
        if (const NodePtr part = child(QLatin1String(name)))
            drawableContents->addChild(part);
    addChild(drawableContents);
    // Added again to come above the new layer, which would otherwise cover the tap area.
    if (const NodePtr cta = child(QStringLiteral("CTA_button")))
        addChild(cta);
    queue.reset();
}

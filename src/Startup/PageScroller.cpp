#include "Startup/PageScroller.h"

namespace {

class ClippedScroller final : public PageScroller {
public:
    explicit ClippedScroller(const ScrollerSetup& s) : content_(s.content), container_(s.container)
    {
        if (const auto container = container_.lock())
            container->setScrollRect(s.viewport);
        scrollToTop();
    }

    void scrollToTop(bool = false) override
    {
        if (const auto content = content_.lock())
            content->setY(0);
    }
    void setContentRect(std::optional<QRectF>, bool) override {}
    QPointF scrollPosition() const override { return {}; }

private:
    std::weak_ptr<Node> content_;
    std::weak_ptr<Node> container_;
};

} // namespace

ScrollerFactory clippedScrollerFactory()
{
    return [](const ScrollerSetup& setup) -> std::shared_ptr<PageScroller> {
        if (!setup.content || !setup.container)
            return nullptr;
        return std::make_shared<ClippedScroller>(setup);
    };
}

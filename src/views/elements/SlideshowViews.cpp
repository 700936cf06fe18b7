#include "views/elements/SlideshowViews.h"

#include "display/ViewFactory.h"
#include "views/elements/PagerElement.h"
#include "views/elements/fixed_slideShow.h"
#include "views/elements/slideshowRow.h"

void registerSlideshowViews(ViewFactory& factory, Initialize& app)
{
    Initialize* a = &app;
    factory.registerView(QStringLiteral("slideshowRow"), [a] { return std::make_shared<slideshowRow>(*a); });
    factory.registerView(QStringLiteral("fixed_slideShow"), [a] { return std::make_shared<fixed_slideShow>(*a); });
    factory.registerView(QStringLiteral("PagerElement"), [a] { return std::make_shared<PagerElement>(*a); });
}

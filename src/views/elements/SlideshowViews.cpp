/*
 * Ties each slideshow class to its name in the view factory, so that other code, such as
 * SlideStrip for its dots, can create it by name.
 */
#include "views/elements/SlideshowViews.h"

#include "display/ViewFactory.h"
#include "views/elements/PagerElement.h"
#include "views/elements/fixed_slideShow.h"
#include "views/elements/slideshowRow.h"

void registerSlideshowViews(ViewFactory& factory, Initialize& app)
{
    factory.registerView<slideshowRow>(QStringLiteral("slideshowRow"), app);
    factory.registerView<fixed_slideShow>(QStringLiteral("fixed_slideShow"), app);
    factory.registerView<PagerElement>(QStringLiteral("PagerElement"), app);
}

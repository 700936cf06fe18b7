// The element list of a "screen" body. The element views are not built yet: the list
// stays on the screen (screen.elements) and the screen shows empty.
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/Messages.h"

void Contents::renderElements(const ScreenPtr& screen)
{
    if (!screen)
        return;
    createScrollerLater(screen, 0);
    removePreloader();
}

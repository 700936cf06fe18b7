/*
 * Ties each element view class to the text name by which the factory finds it, and passes the app
 * along for the views' constructors.
 */
#include "views/elements/ElementViews.h"

#include "display/ViewFactory.h"
#include "views/elements/Buttons.h"
#include "views/elements/FontsetRow.h"
#include "views/elements/LinkBox.h"
#include "views/elements/LinkDinamic.h"
#include "views/elements/LinkRow.h"
#include "views/elements/LinkRow_XL.h"
#include "views/elements/TextualRow.h"
#include "views/elements/TutorialItem.h"

// The buttons keep `app` as a reference, so it has to outlive the views made from these
// registrations.
void registerElementViews(ViewFactory& factory, Initialize& app)
{
    // Class and name are given separately and the compiler doesn't compare them, so renaming a
    // class leaves its text name as it was. Spelling and case are part of the name: textualRow and
    // ctaButton start in lower case.
    factory.registerView<LinkRow>(QStringLiteral("LinkRow"), app);
    factory.registerView<LinkRow_L>(QStringLiteral("LinkRow_L"), app);
    factory.registerView<LinkRow_XL>(QStringLiteral("LinkRow_XL"), app);
    factory.registerView<LinkBox_half>(QStringLiteral("LinkBox_half"), app);
    factory.registerView<LinkBox_third>(QStringLiteral("LinkBox_third"), app);
    factory.registerView<LinkRow_dinamic>(QStringLiteral("LinkRow_dinamic"), app);
    factory.registerView<LinkBox_dinamic>(QStringLiteral("LinkBox_dinamic"), app);
    factory.registerView<textualRow>(QStringLiteral("textualRow"), app);
    factory.registerView<FontsetRow>(QStringLiteral("FontsetRow"), app);
    factory.registerView<TutorialItem>(QStringLiteral("TutorialItem"), app);
    factory.registerView<ctaButton>(QStringLiteral("ctaButton"), app);
    factory.registerView<CTAButtonRounded>(QStringLiteral("CTAButtonRounded"), app);
    factory.registerView<ui_button_rounded>(QStringLiteral("ui_button_rounded"), app);
}

#include "views/elements/ElementViews.h"

#include "display/ViewFactory.h"
#include "views/elements/Buttons.h"
#include "views/elements/FontsetRow.h"
#include "views/elements/LinkBox.h"
#include "views/elements/LinkDinamic.h"
#include "views/elements/LinkRow.h"
#include "views/elements/LinkRow_XL.h"
#include "views/elements/TextualRow.h"

namespace {

template <class View>
void add(ViewFactory& factory, Initialize& app, const char* className)
{
    Initialize* a = &app;
    factory.registerView(QLatin1String(className), [a] { return std::make_shared<View>(*a); });
}

} // namespace

void registerElementViews(ViewFactory& factory, Initialize& app)
{
    add<LinkRow>(factory, app, "LinkRow");
    add<LinkRow_L>(factory, app, "LinkRow_L");
    add<LinkRow_XL>(factory, app, "LinkRow_XL");
    add<LinkBox_half>(factory, app, "LinkBox_half");
    add<LinkBox_third>(factory, app, "LinkBox_third");
    add<LinkRow_dinamic>(factory, app, "LinkRow_dinamic");
    add<LinkBox_dinamic>(factory, app, "LinkBox_dinamic");
    add<textualRow>(factory, app, "textualRow");
    add<FontsetRow>(factory, app, "FontsetRow");
    add<ctaButton>(factory, app, "ctaButton");
    add<CTAButtonRounded>(factory, app, "CTAButtonRounded");
    add<ui_button_rounded>(factory, app, "ui_button_rounded");
}

/*
 * Fills the view factory with a maker for each header bar name and one for the tutorial toggle, so
 * a bar can be created from its name alone. The lambdas hold plain pointers to the Initialize and
 * the factory, so both must outlive the registrations. The left, right and shifted bars take one
 * more step: their maker builds the object and then has the factory apply the HeaderBar_main
 * template to it before handing it out.
 */
#include "views/headerbars/HeaderBarViews.h"

#include "Initialize.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "views/headerbars/HeaderBar_close.h"
#include "views/headerbars/HeaderBar_default.h"
#include "views/headerbars/HeaderBar_main.h"
#include "views/headerbars/HeaderBar_tutorial.h"

namespace HeaderBars {

namespace {
const QString kDefault = QStringLiteral("HeaderBar_default");
const QString kMainTemplate = QStringLiteral("HeaderBar_main");
} // namespace

void registerViews(ViewFactory& factory, Initialize& app)
{
    // Captured by value in the makers below; a pointer does not keep its object alive.
    Initialize* a = &app;
    ViewFactory* f = &factory;
    factory.registerView(kDefault, [a] { return std::make_shared<HeaderBar_default>(*a); });
    factory.registerView<HeaderBar_close>(QStringLiteral("HeaderBar_close"), app);
    factory.registerView<HeaderBar_tutorial>(QStringLiteral("HeaderBar_tutorial"), app);
    factory.registerView(kMainTemplate, [a] { return std::make_shared<HeaderBar_main>(*a); });
    // The variants share the main bar's template.
    const auto variant = [f](std::shared_ptr<HeaderBar_main> bar) -> NodePtr {
        f->applyTemplate(*bar, kMainTemplate);
        return bar;
    };
    factory.registerView(QStringLiteral("HeaderBar_main_left"),
                         [a, variant] { return variant(std::make_shared<HeaderBar_main_left>(*a)); });
    factory.registerView(QStringLiteral("HeaderBar_main_right"),
                         [a, variant] { return variant(std::make_shared<HeaderBar_main_right>(*a)); });
    factory.registerView(QStringLiteral("HeaderBar_main_shifted"),
                         [a, variant] { return variant(std::make_shared<HeaderBar_main_shifted>(*a)); });
    factory.registerView<TwoStateView>(QStringLiteral("TutorialBlockToggle"));
}

} // namespace HeaderBars

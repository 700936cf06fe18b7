// An authored template, and a view made from it (with itself in the registry, so
// instances of itself are followed too).
#include "FuzzSupport.h"

#include "display/Node.h"
#include "display/Templates.h"
#include "display/ViewFactory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)Fuzz::fonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList errors;
    const auto parsed = TemplateRegistry::parse(Fuzz::bytes(data, size), QStringLiteral("fuzz.json"), &errors);
    if (!parsed)
        return 0;
    TemplateRegistry registry;
    registry.add(*parsed);
    (void)registry.checkReferences();
    ViewFactory factory(Fuzz::fonts(), registry, [](const QString&) {});
    if (const NodePtr view = factory.create(parsed->name)) {
        (void)view->bounds();
        (void)view->width();
    }
    return 0;
}

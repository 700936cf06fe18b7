// The tutorial answer as the tutorial screen and its pages read it.
#include "FuzzSupport.h"

#include "Startup/SystemResponses.h"
#include "views/elements/LinkAction.h"
#include "views/elements/ElementStyle.h"

// Parses the input as one record and, for each tutorial page in it, does the reads of flags,
// colours, opacity and link action. The values are thrown away, so what counts is that odd input
// gets through the reads. Input that does not parse ends early with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto answer = Record::parse(Fuzz::bytes(data, size));
    if (!answer)
        return 0;
    const TutorialResponse tutorial = TutorialResponse::from(*answer);
    for (const QJsonValue& v : tutorial.elements) {
        // toObject() gives an empty object for an entry of another type, so such an entry still
        // goes through the reads below, as a page without fields.
        const Record page(v.toObject());
        const Record aspect = page.record(QStringLiteral("aspect_params"));
        for (const char* key : {"tutorial_close", "tutorial_block", "button_position"})
            (void)aspect.flag(QLatin1String(key));
        for (const char* key : {"element_pager_color", "element_base_color", "element_background_color",
                                "element_button_bkg_color"})
            (void)ElementStyle::colour(aspect.value(QLatin1String(key)));
        (void)ElementStyle::number(aspect.value(QStringLiteral("element_background_opacity")));
        const LinkAction action(page.record(QStringLiteral("navigation_params")), Record());
        (void)action.inert();
        (void)action.external();
        (void)action.ctaArguments.screen.str(QStringLiteral("targetViewId"));
    }
    return 0;
}

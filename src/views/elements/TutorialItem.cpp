/*
 * Lays out one tutorial page from its record and the screen's preset when it is first shown, and
 * then answers taps on its button. layout() formats the texts first, then stacks the parts that
 * have content from y 0 downward while nextY runs along, and only at the end shifts the finished
 * stack to the middle of the page. On the way it stores the button's target, go-back flag and
 * screen parameters in members, which tap() reads later. Layout happens once, so the record and
 * the screen have to be set before the first showing.
 */
#include "views/elements/TutorialItem.h"

#include "Initialize.h"
#include "Startup/Dev.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"
#include "platform/UrlOpener.h"
#include "views/TapFilter.h"
#include "views/elements/Buttons.h"
#include "views/elements/ElementStyle.h"

#include <algorithm>

namespace {

const QString kEventCategory = QStringLiteral("Tutorial CTA Button");
constexpr double kFadeSeconds = 0.5;

NodePtr filledBox(const QString& name, double w, double h, quint32 colour, double alpha)
{
    auto box = Node::create(name);
    box->graphics().beginFill(QColor::fromRgb(colour), alpha);
    box->graphics().drawRect(0, 0, w, h);
    box->graphics().endFill();
    return box;
}

} // namespace

TutorialItem::TutorialItem(Initialize& app) : Node(QStringLiteral("TutorialItem")), app_(app) {}

TutorialItem::~TutorialItem() = default;

// Empty when layout() made no button or when the button has since been destroyed, because button_
// is only a weak reference.
std::shared_ptr<CTAButtonRounded> TutorialItem::button() const { return button_.lock(); }

// The flag is set before layout() runs, so the page is built once however often this is called. A
// second run would add another background and another button and report the view again.
void TutorialItem::onFirstShown()
{
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

// An empty result means the target is not tracked: layout() and tap() test for it before they send
// an event.
QString TutorialItem::eventLabel() const
{
    const Record nav = datas.record(QStringLiteral("navigation_params"));
    return nav.isEmpty(QStringLiteral("Event_label")) ? QString() : nav.str(QStringLiteral("Event_label"));
}

// The order matters. Field widths and formats come before the texts, since the wrapped height
// depends on them, and every height has to be in nextY before the centring offset can be computed.
void TutorialItem::layout()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    const Record aspect = datas.record(QStringLiteral("aspect_params"));
    // Asked of the raw value, because `nav` is a Record whether or not the page has navigation
    // parameters.
    const bool hasNavigation = datas.value(QStringLiteral("navigation_params")).isObject();
    const Record nav = datas.record(QStringLiteral("navigation_params"));
    const Stg* stg = app_.get<Stg>();
    const double W = UiLayout::rowWidth(app_);
    // Without a Stg the page height counts as 0, and the offset at the end then becomes minus half
    // the block's height.
    const double H = stg ? stg->stageHs : 0;
    const double p = UiLayout::indent(app_);
    const QString pageId = datas.str(QStringLiteral("id"));

    // Texts: the item formats of the preset, each in the page's own colour when it gives one.
    const ElementStyle style(Record(), preset);
    // Each entry names a template field, the prefix of its format keys in the preset and the
    // page's key for its colour. A field the template lacks is passed over.
    for (const auto& [name, prefix, colourKey] : {std::tuple{"TitleTF", "item_title", "element_base_color"},
                                                  std::tuple{"SubtitleTF", "item_subtitle", "element_secondary_color"},
                                                  std::tuple{"IntrotextTF", "item_primary", "element_bodytext_color"}}) {
        auto field = std::dynamic_pointer_cast<TextField>(child(QLatin1String(name)));
        if (!field)
            continue;
        TextFormat f = style.textFormat(QLatin1String(prefix), field->defaultTextFormat());
        if (const auto own = ElementStyle::colour(aspect.value(QLatin1String(colourKey))))
            f.color = *own;
        ElementStyle::applyFormat(*field, f);
        field->setWordWrap(true);
        field->setMultiline(true);
        field->setAutoSize(TextAutoSize::Center);
        const bool title = QLatin1String(name) == QLatin1String("TitleTF");
        // The title keeps a wider margin than the other two texts. With W 400 and p 10 it gets x
        // 30 and width 340, the others x 20 and width 360. text() later keeps this x and sets only
        // y.
        field->setX((title ? 3 : 2) * p);
        field->setWidth(W - (title ? 6 : 4) * p);
    }
    if (const NodePtr spacer = child(QStringLiteral("rowSpacer")))
        spacer->setWidth(W);

    action = LinkAction(nav, Record());
    const QJsonValue back = nav.value(QStringLiteral("canGoBack"));
    // Undefined and null are ruled out first, then empty values and whatever loosely equals 0.
    // What remains, such as 1, allows going back.
    canGoBack = !(back.isUndefined() || back.isNull() || Loose::isEmpty(back) || Loose::equals(back, QJsonValue(0)));
    screenParams = nav.contains(QStringLiteral("screenParams")) ? nav.str(QStringLiteral("screenParams")) : QString();
    if (action.external() && !nav.isEmpty(QStringLiteral("externalUrl")))
        externalUrl = nav.str(QStringLiteral("externalUrl"));
    // A page without navigation parameters, or whose action is inert, gets neither a button nor a
    // "View" event.
    const bool withButton = hasNavigation && !action.inert();
    // Reported here because layout() runs once, so a page counts one view however often it comes
    // back. The event goes out before the button is created.
    if (withButton && !eventLabel().isEmpty())
        if (Stats* stats = app_.get<Stats>())
            stats->trackEvent(kEventCategory, QStringLiteral("View"), eventLabel());

    addBackground(aspect, W, H);

    // The block, from the top down; what is absent leaves the page.
    nextY = 0;
    std::vector<NodePtr> block;
    // Puts a part at the running position and moves that position on by the part's height, so the
    // part must have its final content by now. Parts 80, 30 and 20 high land at 0, 80 and 110 and
    // leave nextY at 130. `block` remembers them for the shift at the end.
    const auto place = [&](const NodePtr& part, double x) {
        part->setPosition(x, nextY);
        nextY += part->height();
        block.push_back(part);
    };
    Loaders* loaders = app_.get<Loaders>();
    // Without a path the box leaves the page. Only a caller passing gapWhenNone then keeps some
    // room, 2 * p, in its place.
    const auto picture = [&](const char* boxName, const char* key, const QString& loaderName, bool gapWhenNone) {
        const NodePtr box = child(QLatin1String(boxName));
        const QString path = aspect.str(QLatin1String(key));
        if (!box)
            return;
        if (path.isEmpty()) {
            box->removeFromParent();
            if (gapWhenNone)
                nextY += 2 * p;
            return;
        }
        // The box's size before loading is the frame the picture is fitted into. It also sets the
        // centring: a box 100 wide on a page of 400 gets x 150.
        const double w = box->width();
        const double h = box->height();
        place(box, (W - w) / 2);
        if (loaders)
            loaders->loadImage(app_.config().DOMAIN_ROOT + path, kFadeSeconds, box, w, h, loaderName,
                               QStringLiteral("proportionalInside"), QStringLiteral("center"), QStringLiteral("center"));
    };
    const auto text = [&](const char* fieldName, const char* key) {
        auto field = std::dynamic_pointer_cast<TextField>(child(QLatin1String(fieldName)));
        if (!field)
            return;
        const QString value = aspect.str(QLatin1String(key));
        if (value.isEmpty()) {
            field->removeFromParent();
            return;
        }
        // The text goes in before place(), which reads the height that results from it.
        field->setText(value);
        place(field, field->x());
    };
    // The order of these calls is the order on the page from top to bottom. A missing icon leaves
    // no gap, a missing picture does.
    picture("iconCont", "element_icon", QStringLiteral("tutorial_icon") + pageId, false);
    text("TitleTF", "title");
    text("SubtitleTF", "subtitle");
    picture("imageCont", "element_image", QStringLiteral("tutorial_image") + pageId, true);
    text("IntrotextTF", "introtext");

    std::shared_ptr<CTAButtonRounded> cta;
    // Only the exact text "0" lets the button follow the texts; any other value, an empty one
    // included, pins it near the bottom.
    const bool follows = aspect.str(QStringLiteral("button_position")) == QLatin1String("0");
    if (withButton)
        if (ViewFactory* factory = app_.get<ViewFactory>())
            cta = factory->createAs<CTAButtonRounded>(QStringLiteral("CTAButtonRounded"));
    if (cta) {
        cta->setName(QStringLiteral("CTA_button"));
        cta->parentScreen = screen;
        // The page's colours, else the preset's: the button is always opaque.
        const QString label = aspect.str(QStringLiteral("element_button_label_color"));
        const QString bkg = aspect.str(QStringLiteral("element_button_bkg_color"));
        cta->ctaLabelColor = label.isEmpty() ? preset.str(QStringLiteral("element_title_font_color")) : label;
        cta->ctaBkgColor = bkg.isEmpty() ? preset.str(QStringLiteral("element_background_color")) : bkg;
        // Reached when the chosen colour cannot be parsed, be it the page's or the preset's. White
        // then keeps the button visible as a filled shape.
        if (!ElementStyle::colour(QJsonValue(cta->ctaBkgColor)))
            cta->ctaBkgColor = QStringLiteral("#FFFFFF");
        cta->LabelTFText = aspect.str(QStringLiteral("button_label"));
        const double h = cta->height();
        cta->setX(W / 2);
        // A following button is counted into nextY, so the centring makes room for it. A pinned
        // one is not, and the texts are centred as if it were absent: with H 800, h 50 and p 10 it
        // sits at y 680.
        if (follows) {
            cta->setY(nextY + 2 * p);
            nextY += h + p;
        } else {
            cta->setY(H - 2 * h - 2 * p);
        }
        addChild(cta);
        button_ = cta;
        // The button is a child of this page, so a strong pointer in its tap handler would form a
        // cycle and neither would be freed.
        const std::weak_ptr<Node> weak = weak_from_this();
        cta->onTap([weak] {
            if (const auto self = std::dynamic_pointer_cast<TutorialItem>(weak.lock()))
                self->tap();
        });
    }

    // Centred on the page; a block taller than the page overflows it equally.
    const double offset = (H - nextY) / 2;
    // With H 800, a block of 600 moves down by 100 and one of 900 moves up by 50.
    for (const NodePtr& part : block)
        part->setY(part->y() + offset);
    // The button is not in `block`, so a following one needs the same shift here. A pinned button
    // already has its final place.
    if (cta && follows)
        cta->setY(cta->y() + offset);
}

// Without a valid colour and opacity the fill is black at alpha 0 and so invisible. It goes in at
// index 0 to lie beneath all template children, whenever it is added.
void TutorialItem::addBackground(const Record& aspect, double W, double H)
{
    const auto colour = ElementStyle::colour(aspect.value(QStringLiteral("element_background_color")));
    const auto opacity = ElementStyle::number(aspect.value(QStringLiteral("element_background_opacity")));
    const NodePtr fill = filledBox(QStringLiteral("background"), W, H, colour.value_or(0x000000),
                                   std::clamp(opacity.value_or(0.0), 0.0, 1.0));
    addChildAt(fill, 0);
    const Dev* dev = app_.get<Dev>();
    const QString tabletImage = aspect.str(QStringLiteral("element_bkg_image_tablet"));
    // The fallback runs one way: a tablet without its own picture takes the phone's, but a phone
    // never takes the tablet's.
    const QString image = dev && dev->isTablet() && !tabletImage.isEmpty()
                              ? tabletImage
                              : aspect.str(QStringLiteral("element_bkg_image_phone"));
    if (image.isEmpty())
        return;
    // Into the fill itself: its colour's alpha is the fill's own, so a transparent fill
    // still shows the picture.
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(app_.config().DOMAIN_ROOT + image, kFadeSeconds, fill, W, H,
                           QStringLiteral("tutorial_page") + datas.str(QStringLiteral("id")),
                           aspect.str(QStringLiteral("element_bkg_background_scale")),
                           aspect.str(QStringLiteral("element_bkg_background_vAlign")),
                           aspect.str(QStringLiteral("element_bkg_background_hAlign")));
}

// Uses the target layout() stored. An outside target goes to the URL opener and ends there; any
// other goes to Screens with the go-back flag and the screen parameters. In both cases the event
// is sent before the page is left.
void TutorialItem::tap()
{
    Stats* stats = app_.get<Stats>();
    const QString label = eventLabel();
    if (action.external()) {
        // Only the schemes the opener takes; anything else is said and left.
        const QString url = action.openableUrl(app_);
        // An address that cannot be opened is not counted as a tap either.
        if (url.isEmpty())
            return;
        // For an outside target the address itself stands where an inner target reports "Click".
        if (stats && !label.isEmpty())
            stats->trackEvent(kEventCategory, url, label);
        if (UrlOpener* urls = app_.platform().urls.get())
            urls->open(url);
        return;
    }
    if (stats && !label.isEmpty())
        stats->trackEvent(kEventCategory, QStringLiteral("Click"), label);
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(action.ctaArguments, stage(), false, false, shared_from_this(), QString(), canGoBack,
                           screenParams);
}

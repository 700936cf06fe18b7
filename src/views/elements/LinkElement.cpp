/*
 * Supplies the building blocks that link view layouts call in turn, and the tap that follows. The
 * first showing triggers layout() once; a layout calls prepare() early, since it fills the formats
 * and colours that later steps such as dividers() and tintBackground() read. Parts the server data
 * does not ask for are removed from the view, and the helpers return null or false for them, so a
 * caller can leave them out of its sums. Steps that look fields up by name, such as outlines(),
 * therefore belong after the texts are shown.
 */
#include "views/elements/LinkElement.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"

#include <algorithm>
#include <cmath>

namespace {

// Pads to six hex digits, so 0xFF becomes #0000FF.
QString colourText(quint32 c)
{
    return QStringLiteral("#%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

LinkElement::LinkElement(Initialize& app, QString className) : Node(className), app_(app), className_(className) {}

void LinkElement::onFirstShown()
{
    // The flag is set before layout() runs, so a repeated call during the layout cannot start it
    // again.
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

std::shared_ptr<TextField> LinkElement::field(const char* name) const
{
    // Null when the child is missing, has been removed or is not a text field, so callers test the
    // result.
    return std::dynamic_pointer_cast<TextField>(child(QLatin1String(name)));
}

double LinkElement::serverSize(const QJsonValue& v)
{
    // NaN and infinity become 0 and negatives are raised to 0, so the result can go straight into
    // size arithmetic.
    const double n = Loose::number(v);
    return std::isfinite(n) ? std::max(0.0, n) : 0.0;
}

double LinkElement::serverHeight() const
{
    return serverSize(TypeParams.value(tablet() ? QStringLiteral("element_height_t") : QStringLiteral("element_height")));
}

double LinkElement::deviceHeight() const
{
    return serverSize(TypeParams.device(QStringLiteral("element_height"), tablet()));
}

NodePtr LinkElement::transparentBox(const QString& name, double w, double h)
{
    NodePtr box = Node::create(name);
    box->graphics().beginFill(Qt::black, 0);
    box->graphics().drawRect(0, 0, w, h);
    box->graphics().endFill();
    return box;
}

double LinkElement::indent() const
{
    const Conf* conf = app_.get<Conf>();
    const double p = conf ? conf->Params.num(QStringLiteral("default_indent"), 0) : 0;
    return std::isfinite(p) ? p : 0;
}

bool LinkElement::tablet() const
{
    const Dev* dev = app_.get<Dev>();
    return dev && dev->isTablet();
}

double LinkElement::baseW() const
{
    const Stg* stg = app_.get<Stg>();
    // The fallback of 400 also replaces a base width of 0 or less, so percentages have a usable
    // base.
    return stg && stg->baseW > 0 ? stg->baseW : 400;
}

QString LinkElement::serverUrl(const QString& path) const
{
    return app_.config().DOMAIN_ROOT + path;
}

ElementStyle LinkElement::style() const
{
    const ScreenPtr screen = parentScreen();
    return ElementStyle(AspectParams, screen ? screen->presets : Record());
}

void LinkElement::prepare()
{
    TapFilter::useTouchPoints(app_);
    const ElementStyle s = style();
    formatField(s, "TitleTF", QStringLiteral("element_title"), TXF1, TXF1color);
    formatField(s, "SubtitleTF", QStringLiteral("element_subtitle"), TXF2, TXF2color);
    formatField(s, "DetailsTF", QStringLiteral("element_primary"), TXF3, TXF3color);
    resolveColours(s);
    baseColor = TXF1.color;
}

// Without the field the format is still worked out, from a default TextFormat, so out and colour
// are filled either way.
void LinkElement::formatField(const ElementStyle& s, const char* name, const QString& prefix, TextFormat& out,
                              QString& colour)
{
    const auto f = field(name);
    out = s.textFormat(prefix, f ? f->defaultTextFormat() : TextFormat());
    colour = colourText(out.color);
    if (f)
        ElementStyle::applyFormat(*f, out);
}

// A rule that yields no value leaves the member as it was, so the defaults are white, opacity 1
// and black. An opacity of 1.7 is clamped to 1.
void LinkElement::resolveColours(const ElementStyle& s)
{
    if (const auto c = ElementStyle::colour(s.ruleB(QStringLiteral("element_background_color"))))
        bkgColor = *c;
    if (const auto o = ElementStyle::number(s.ruleB(QStringLiteral("element_background_opacity"))))
        bkgOpacity = std::clamp(*o, 0.0, 1.0);
    if (const auto c = ElementStyle::colour(s.ruleB(QStringLiteral("element_ui_color"), QStringLiteral("contents_ui_color"))))
        uiColor = *c;
}

void LinkElement::tintBackground()
{
    if (const NodePtr bkg = child(QStringLiteral("fullColorContainer")))
        Ui::setColor(*bkg, bkgColor, bkgOpacity);
}

void LinkElement::sizeParts(double w, double h)
{
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        // The dividers are placed by their middle: for 400 x 80, rowDiv goes to (200, 80) and
        // sideDiv to (0, 40).
        div->setWidth(w);
        div->setPosition(w / 2, h);
    }
    if (const NodePtr div = child(QStringLiteral("sideDiv"))) {
        div->setHeight(h);
        div->setPosition(0, h / 2);
    }
    for (const char* name : {"fullColorContainer", "CTA_button"})
        if (const NodePtr n = child(QLatin1String(name))) {
            n->setWidth(w);
            n->setHeight(h);
        }
}

void LinkElement::dividers(std::initializer_list<const char*> names)
{
    const bool show = AspectParams.flag(QStringLiteral("element_show_divider"));
    for (const char* name : names)
        if (const NodePtr div = child(QLatin1String(name))) {
            if (show)
                Ui::setColor(*div, uiColor, 0.5);
            else
                removeChild(div);
        }
}

QString LinkElement::backgroundImagePath() const
{
    const QString tabletPath = Loose::text(AspectParams.value(QStringLiteral("element_background_image_t")));
    if (tablet() && !tabletPath.isEmpty())
        return tabletPath;
    return Loose::text(AspectParams.value(QStringLiteral("element_background_image")));
}

NodePtr LinkElement::backgroundHolder()
{
    // Set before the container is looked at, because callers build the URL from bkgImage once they
    // have the holder.
    bkgImage = backgroundImagePath();
    const NodePtr container = child(QStringLiteral("bkgImageContainer"));
    if (container && bkgImage.isEmpty()) {
        removeChild(container);
        return nullptr;
    }
    return container;
}

NodePtr LinkElement::iconHolder()
{
    const NodePtr box = child(QStringLiteral("iconContainer"));
    if (box && AspectParams.isEmpty(QStringLiteral("element_icon"))) {
        removeChild(box);
        return nullptr;
    }
    return box;
}

void LinkElement::loadBackground(double w, double h, double fade)
{
    const NodePtr container = backgroundHolder();
    if (!container)
        return;
    bkgImageClip = transparentBox(QStringLiteral("bkgImageClip"), w, h);
    container->addChild(bkgImageClip);
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(serverUrl(bkgImage), fade, bkgImageClip, w, h, QStringLiteral("background") + id,
                           AspectParams.str(QStringLiteral("element_background_scale")),
                           AspectParams.str(QStringLiteral("element_background_vAlign")),
                           AspectParams.str(QStringLiteral("element_background_hAlign")));
}

// True means that the box stays, not that an image has arrived; the layout decides on the space
// without waiting for the load.
bool LinkElement::loadIcon(double fade)
{
    const NodePtr box = iconHolder();
    if (!box)
        return false;
    if (Loaders* loaders = app_.get<Loaders>())
        loaders->loadImage(serverUrl(AspectParams.str(QStringLiteral("element_icon"))), fade, box, box->width(),
                           box->height(), QStringLiteral("icon") + id);
    return true;
}

std::shared_ptr<TextField> LinkElement::showText(const char* name, bool shown, const QString& text)
{
    const auto f = field(name);
    if (!f)
        return nullptr;
    if (!shown) {
        removeChild(f);
        return nullptr;
    }
    f->setText(text);
    return f;
}

void LinkElement::showSuggestedHeight(double content, unsigned blocks)
{
    const auto label = field("suggestedHeightTF");
    if (!label)
        return;
    if (!TypeParams.flag(QStringLiteral("show_suggested_height"))) {
        removeChild(label);
        return;
    }
    // Content of 100.7 with an indent of 10 gives 140.7, shown as 140.
    label->setText(blocks > 0 ? QString::number(qint64(std::floor(content + 4 * indent()))) : QStringLiteral("NaN"));
    setChildIndex(label, numChildren() - 1);
}

// Runs after showText(): a removed field is no longer found and is skipped, as is one whose key
// has no number.
void LinkElement::outlines()
{
    // Widths are scaled to the stage: 1.5 at scale 1.5 is 2.25, which gives 2. Without Stg the
    // scale is 1.
    const double scale = [this] {
        const Stg* stg = app_.get<Stg>();
        return stg ? stg->stageScale : 1.0;
    }();
    const quint32 colour = AspectParams.colour(QStringLiteral("element_drop_shadow_color"), 0x000000);
    const double strength = Loose::number(AspectParams.value(QStringLiteral("element_drop_shadow_strength")));
    const struct {
        const char* field;
        const char* key;
    } parts[] = {{"TitleTF", "element_title_drop_shadow"},
                 {"SubtitleTF", "element_subtitle_drop_shadow"},
                 {"DetailsTF", "element_primary_drop_shadow"}};
    for (const auto& part : parts) {
        const auto f = field(part.field);
        const auto width = ElementStyle::number(AspectParams.value(QLatin1String(part.key)));
        if (!f || !width)
            continue;
        // Halves round up.
        Helper::addOutline(*f, colour, std::floor(*width * scale + 0.5), strength);
    }
}

void LinkElement::prepareTap()
{
    // Stored even when the target is inert, so the action and externalUrl stay readable without a
    // tap area.
    action = LinkAction(NavigationParams, PresetOverride);
    externalUrl = action.externalUrl;
    const NodePtr area = child(QStringLiteral("CTA_button"));
    if (action.inert() || !area)
        return;
    // A weak reference keeps the tap callback from holding the view alive; a tap after its end
    // does nothing. shared_from_this() needs the view to be owned by a shared_ptr already, so this
    // can't run in a constructor.
    const std::weak_ptr<Node> self = shared_from_this();
    tap_ = TapFilter::arm(app_, area, [self] {
        if (const auto view = std::dynamic_pointer_cast<LinkElement>(self.lock()))
            view->runLinkAction();
    });
}

void LinkElement::runLinkAction()
{
    // The screen may be gone by the time of the tap; the action then gets an empty name.
    const ScreenPtr screen = parentScreen();
    action.run(app_, shared_from_this(), screen ? screen->name() : QString());
}

void LinkElement::useRenderCache()
{
    setCacheAsBitmap(true);
}

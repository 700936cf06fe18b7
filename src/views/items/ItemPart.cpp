/*
 * Gives the parts of an item page their shared base: free helpers for template fields, colours and
 * opening addresses, and a node class that lays itself out once. When a part is first shown it
 * stores its height, row width, indent and preset, then calls the subclass's layOut(). The stretch
 * and tint helpers read those stored values, so they are meaningful only from layOut() onwards. A
 * tap runs through openOnTap() to openFromPage(), which checks the address before it records and
 * opens it.
 */
#include "views/items/ItemPart.h"

#include "Initialize.h"
#include "Startup/Stats.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "platform/UrlOpener.h"
#include "views/TapFilter.h"
#include "views/items/ItemPageColours.h"
#include "views/items/ItemTextStyles.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ItemLayout {

QString domainRoot(const Initialize& app)
{
    return app.config().DOMAIN_ROOT;
}

QString text(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QString() : Loose::text(v);
}

double opacity(const Record& preset, const QString& key)
{
    if (!preset.contains(key))
        return 1;
    const double a = Loose::real(preset.value(key), 0);
    // Out-of-range values are pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
    return std::clamp(a, 0.0, 1.0);
}

std::shared_ptr<TextField> field(const Node& view, const QString& name)
{
    return std::dynamic_pointer_cast<TextField>(view.child(name));
}

std::shared_ptr<TextField> showText(Node& view, const QString& name, const QString& text)
{
    const auto tf = field(view, name);
    if (!tf)
        return nullptr;
    // An empty field is removed rather than blanked, and the null result tells the caller to leave
    // it out when stacking.
    if (text.isEmpty()) {
        view.removeChild(tf);
        return nullptr;
    }
    tf->setText(text);
    return tf;
}

void removeChild(Node& view, const QString& name)
{
    if (const NodePtr c = view.child(name))
        view.removeChild(c);
}

void centreLines(double H, const std::shared_ptr<TextField>& title,
                 const std::vector<std::shared_ptr<TextField>>& others)
{
    double block = title ? title->textHeight() : 0;
    for (const auto& tf : others)
        if (tf)
            block += tf->textHeight();
    // With H 100, a title 24 high whose text is 20, and one other line of 30, the block is 50 and
    // starts at 25. The title is set at 23, half its 4 units of margin higher, and the next line
    // at 43.
    double v = (H - block) / 2;
    if (title) {
        v -= (title->height() - title->textHeight()) / 2;
        title->setY(v);
        v += title->textHeight();
    }
    for (const auto& tf : others)
        if (tf) {
            tf->setY(v);
            v += tf->textHeight();
        }
}

PageColours PageColours::of(const std::weak_ptr<Node>& page, const Record& preset)
{
    const NodePtr p = page.lock();
    // A page that has expired gives a null pointer, which the cast passes on as null, so the
    // preset's colours apply just as for a page that keeps none.
    if (const ItemPageColours* c = ItemPageColours::of(p.get()))
        return {c->uiColor, c->baseColor, c->subColor};
    return {preset.colour(QStringLiteral("contents_ui_color"), 0), preset.colour(QStringLiteral("item_title_font_color"), 0),
            preset.colour(QStringLiteral("item_subtitle_font_color"), 0)};
}

void openFromPage(Initialize& app, const ScreenPtr& screen, const QString& address, const QString& category)
{
    // The check comes before the analytics event, so a refused address is not counted as opened.
    // The debug message names the scheme alone, not the whole address.
    if (!UrlOpener::allowed(QUrl(address.trimmed(), QUrl::StrictMode))) {
        app.debug(QStringLiteral("application"),
                  QStringLiteral("refused to open an item's address with scheme \"%1\"")
                      .arg(QUrl(address.trimmed()).scheme()));
        return;
    }
    if (Stats* stats = app.get<Stats>())
        stats->trackEvent(category, address,
                          QStringLiteral("[ From: ") + (screen ? screen->name() : QString()) + QStringLiteral(" ]"));
    if (UrlOpener* urls = app.platform().urls.get())
        urls->open(address);
}

} // namespace ItemLayout

ItemPart::ItemPart(Initialize& app, QString name) : Node(std::move(name)), app_(app) {}

ItemPart::~ItemPart() = default;

void ItemPart::onFirstShown()
{
    if (!laidOut_) {
        // Raised before layOut() runs, so being shown again, even during the layout, can't start a
        // second one.
        laidOut_ = true;
        // The authored height has to be read before layOut() can change the node.
        rowH_ = height();
        rowW_ = ItemLayout::rowWidth(app_);
        indent_ = ItemLayout::indent(app_);
        preset_ = preset();
        layOut();
    }
    Node::onFirstShown();
}

Record ItemPart::preset() const
{
    const ScreenPtr screen = parentScreen();
    return screen ? screen->presets : Record();
}

void ItemPart::stretchBackground()
{
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        fill->setWidth(rowW_);
}

void ItemPart::tintFill()
{
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    if (!fill || preset_.isEmpty(QStringLiteral("element_background_color")))
        return;
    // A colour that is set but can't be read leaves the fill as the template drew it, like an
    // absent one.
    if (const auto c = ItemKeys::colour(preset_, QStringLiteral("element_background_color")))
        Ui::setColor(*fill, *c, ItemLayout::opacity(preset_, QStringLiteral("element_background_opacity")));
}

void ItemPart::tintDivider(double alpha, double width)
{
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        Ui::setColor(*div, preset_.colour(QStringLiteral("contents_ui_color"), 0), alpha);
        div->setWidth(width);
        // The divider is registered at its centre, so half the row width centres it whatever its
        // own width: x 200 in a row of 400.
        div->setX(rowW_ / 2);
    }
}

void ItemPart::openOnTap(const NodePtr& area, const QString& address, const QString& category)
{
    if (!area)
        return;
    // The callback captures a raw `this`, so it first checks this weak pointer. The part must
    // therefore already be owned by a shared pointer when the tap is armed; otherwise the check
    // fails and taps do nothing.
    const std::weak_ptr<Node> self = weak_from_this();
    // Keeping the filter in the part ties its ownership to the part; a second call replaces the
    // filter held from the first.
    tap_ = TapFilter::arm(app_, area, [this, self, address, category] {
        if (self.expired())
            return;
        ItemLayout::openFromPage(app_, parentScreen(), address, category);
    });
}

/*
 * Turns loosely typed preset and record values into what list rows draw with: formats, colours,
 * opacities, counter texts and background pictures. Apart from ListRowView, which keeps one flag
 * so that it lays itself out once, these are free functions without state: results depend on the
 * arguments, and views are changed through the references or pointers passed in. The readers share
 * one pattern, which is to test the value's text for emptiness first and then convert it, so that
 * a blank setting is told apart from a zero. The tint and picture helpers build on these readers.
 */
#include "views/itemlists/ListStyle.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/itemlists/ListIcons.h"

#include <algorithm>
#include <cmath>

void ListRowView::onFirstShown()
{
    // The flag is set before layout() runs, so a nested call during the layout cannot start a
    // second one. The base handler follows and finds the children that layout() made.
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

namespace ListStyle {

TextFormat format(const Record& preset, const QString& prefix, TextFormat f)
{
    const QString face = preset.str(prefix + QStringLiteral("_font_type"));
    if (!face.isEmpty())
        f.font = face;
    // Blank text becomes NAN, which the isfinite tests below reject, so the authored value stays.
    // The size must also be above 0, while leading and spacing may be 0 or negative.
    const auto number = [&preset, &prefix](const char* key) {
        const QJsonValue v = preset.value(prefix + QLatin1String(key));
        return Loose::text(v).trimmed().isEmpty() ? NAN : Loose::number(v);
    };
    if (const double size = number("_font_size"); std::isfinite(size) && size > 0)
        f.size = size;
    if (const double leading = number("_font_leading"); std::isfinite(leading))
        f.leading = leading;
    if (const double spacing = number("_font_spacing"); std::isfinite(spacing))
        f.letterSpacing = spacing;
    if (const auto c = Loose::colour(preset.value(prefix + QStringLiteral("_font_color"))))
        f.color = *c;
    return f;
}

std::optional<quint32> colour(const Record& preset, const QString& key, const QString& fallbackKey)
{
    const QJsonValue v = preset.value(key);
    // The choice depends on whether `key` has text, not on whether that text is a colour: an
    // unreadable value does not move on to the fallback.
    if (!Loose::text(v).isEmpty() || fallbackKey.isEmpty())
        return Loose::colour(v);
    return Loose::colour(preset.value(fallbackKey));
}

double alpha(const QJsonValue& value, double otherwise)
{
    const double a = Loose::text(value).trimmed().isEmpty() ? NAN : Loose::number(value);
    // An opacity of 1.5 becomes 1 and -0.2 becomes 0; blank or non-finite input gives `otherwise`.
    return std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : otherwise;
}

double alpha(const Record& preset, const QString& key, const QString& fallbackKey, double otherwise)
{
    const QJsonValue v = preset.value(key);
    return alpha(Loose::text(v).isEmpty() ? preset.value(fallbackKey) : v, otherwise);
}

QJsonValue greaterCount(const Record& category)
{
    const QJsonValue items = category.value(QStringLiteral("itemcount"));
    const QJsonValue children = category.value(QStringLiteral("childrencount"));
    // The numbers serve for the comparison alone, and the original JSON value is returned with its
    // type intact, because counterText treats 0 and "0" differently. A tie returns itemcount.
    return Loose::number(children) > Loose::number(items) ? children : items;
}

std::optional<QString> counterText(const QJsonValue& count, const QString& suffixes)
{
    if (count.isUndefined() || count.isNull() || Loose::text(count).isEmpty())
        return std::nullopt;
    // With the suffixes "item,items", the number 0 yields no counter, while the text "0" passes on
    // and yields "0 items".
    if (count.isDouble() && count.toDouble() == 0)
        return std::nullopt;
    const QStringList words = suffixes.split(QLatin1Char(','));
    const QString singular = words.value(0).trimmed();
    // Without a comma the one word serves both.
    const QString plural = words.size() > 1 ? words.value(1).trimmed() : singular;
    const double read = Loose::number(count);
    // "-1 notizie" or "molti articoli" tell the user nothing: such counts show 0.
    const bool usable = std::isfinite(read) && read >= 0;
    const double n = usable ? read : 0;
    // A count of exactly 1 takes the singular. An unusable count such as "-1" has n = 0, so it
    // takes the plural and shows "0".
    const QString word = n == 0 || n > 1 ? plural : singular;
    const QString number = usable ? Loose::text(count).trimmed() : QStringLiteral("0");
    return word.isEmpty() ? number : number + QLatin1Char(' ') + word;
}

double blockTop(double H, double blockH, double p)
{
    // A block 60 high in a slot of 100 starts at 20. A block 120 high with p = 10 starts at 5, so
    // the cut falls mainly on its last lines.
    return blockH <= H ? (H - blockH) / 2 : p / 2;
}

void clipToSlot(Node& row, double W, double H)
{
    row.setScrollRect(QRectF(0, 0, W, H));
}

QString serverUrl(const Initialize& app, const QString& path)
{
    return app.config().DOMAIN_ROOT + path;
}

void loadBackground(Initialize& app, const NodePtr& holder, double w, double h, const Record& preset,
                    const QString& prefix, const QString& alignJoin, const QString& loaderName)
{
    const QString path = preset.str(prefix + QStringLiteral("_image"));
    const QString scale = preset.str(prefix + QStringLiteral("_scale"));
    const QString vAlign = preset.str(prefix + alignJoin + QStringLiteral("vAlign"));
    const QString hAlign = preset.str(prefix + alignJoin + QStringLiteral("hAlign"));
    Loaders* loaders = app.get<Loaders>();
    // Written as !(w > 0) rather than w <= 0, the test also turns away a NaN size.
    if (path.isEmpty() || !holder || !loaders || !(w > 0) || !(h > 0))
        return;
    auto box = Node::create(QStringLiteral("bkgImageBox"));
    box->graphics().beginFill(Qt::black, 0);
    box->graphics().drawRect(0, 0, w, h);
    box->graphics().endFill();
    holder->addChild(box);
    // The preset's scale mode and alignments go to the loader as they are.
    loaders->loadImage(serverUrl(app, path), 1, box, w, h, loaderName, scale, vAlign, hAlign);
}

void tintBackground(Node& background, const std::optional<quint32>& colour, double alpha)
{
    // Without a colour the background keeps the one it has and changes its opacity alone.
    if (colour)
        Ui::setColor(background, *colour, alpha);
    else
        background.setAlpha(alpha);
}

void tintBackground(Node& background, const Record& preset, const QString& prefix)
{
    tintBackground(background, colour(preset, prefix + QStringLiteral("_color"), QStringLiteral("background_color")),
                   alpha(preset, prefix + QStringLiteral("_opacity"), QStringLiteral("background_opacity")));
}

void setIconsFolder(const Node& view, const QStringList& names, const QString& folder)
{
    for (const QString& name : names) {
        // A name without a child gives a null pointer, both casts then fail, and the name is
        // passed over. Callers can therefore list icons that some templates lack.
        const NodePtr n = view.child(name);
        if (auto* clip = dynamic_cast<ListIconClip*>(n.get()))
            clip->setIconsFolder(folder);
        else if (auto* mark = dynamic_cast<ListFavoriteMark*>(n.get()))
            mark->setIconsFolder(folder);
    }
}

QString pictureOf(const Record& record, bool useOverride)
{
    if (useOverride && !record.isEmpty(QStringLiteral("image_override")))
        return record.str(QStringLiteral("image_override"));
    return record.str(QStringLiteral("image"));
}

} // namespace ListStyle

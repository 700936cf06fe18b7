/*
 * Builds the header of an item list from the category's record and the screen's preset. Layout
 * runs in one pass: it styles the fields, decides which blocks show, lets one of two vertical
 * layouts place and measure them, and then sizes the background and divider to the resulting
 * height. Only after that does it hand the height to the parent container, dispatch CategoryLoaded
 * and wire the favourite toggle. The order matters, because text heights depend on formats and
 * widths, and the listeners of the event depend on the final height.
 */
#include "views/itemlists/CategoryRow.h"

#include "Initialize.h"
#include "Startup/Datas.h"
#include "Startup/FavoriteControl.h"
#include "Startup/Helper.h"
#include "Startup/ItemlistPage.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/TapFilter.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <cmath>

namespace {

void place(const NodePtr& n, double x, double y)
{
    if (n)
        n->setPosition(x, y);
}

} // namespace

CategoryRow::CategoryRow(Initialize& app, QString className) : app_(app), className_(std::move(className)) {}

CategoryRow::~CategoryRow() = default;

std::shared_ptr<ListFavoriteMark> CategoryRow::favoriteMC() const
{
    // Null when the template has no such child or the child is of another type, so callers test
    // the result.
    return std::dynamic_pointer_cast<ListFavoriteMark>(child(QStringLiteral("favoriteMC")));
}

Record CategoryRow::preset() const
{
    const ScreenPtr screen = screenContainer();
    // Without a screen an empty record stands in, which spares the callers a null check.
    return screen ? screen->presets : Record();
}

// Turns preset values into styles for the HTML description. Sizes, leading and letter spacing are
// resolved through ListStyle::format, starting from a blank TextFormat. A font is set only when
// the preset names one; otherwise the style leaves it open.
StyleSheet CategoryRow::descriptionStyleSheet(const Record& p)
{
    const TextFormat title = ListStyle::format(p, QStringLiteral("category_title"), TextFormat{});
    const TextFormat description = ListStyle::format(p, QStringLiteral("category_description"), TextFormat{});
    const std::optional<TextAlign> align =
        textAlignFromName(p.str(QStringLiteral("category_description_text_align")));
    const auto colourOf = [&p](const char* key) { return Loose::colour(p.value(QLatin1String(key))); };

    StyleSheet sheet;
    TextStyle body;
    body.color = colourOf("category_description_font_color");
    if (!p.isEmpty(QStringLiteral("category_description_font_type")))
        body.font = description.font;
    body.size = description.size;
    body.align = align;
    body.leading = description.leading;
    body.letterSpacing = description.letterSpacing;
    sheet.setStyle(QStringLiteral("body"), body);

    // Six factors, one per heading level; a missing or unreadable one counts as 1.
    const QStringList factors = p.str(QStringLiteral("contents_html_headings_metric")).split(QLatin1Char(','));
    for (int n = 1; n <= 6; ++n) {
        const double f = Loose::number(QJsonValue(factors.value(n - 1).trimmed()));
        // The empty text is tested separately, so a missing entry gives 1 whatever number it would
        // convert to. With factors "2,1.5" and a description size of 14, h1 becomes 28, h2 21 and
        // h3 to h6 stay at 14.
        const double factor = std::isfinite(f) && !factors.value(n - 1).trimmed().isEmpty() ? f : 1;
        TextStyle h;
        if (!p.isEmpty(QStringLiteral("category_title_font_type")))
            h.font = title.font;
        h.letterSpacing = title.letterSpacing;
        h.align = align;
        h.color = colourOf("contents_html_headings_color");
        h.size = std::round(description.size * factor);
        sheet.setStyle(QStringLiteral("h%1").arg(n), h);
    }
    TextStyle a;
    a.color = colourOf("category_title_font_color");
    sheet.setStyle(QStringLiteral("a"), a);
    TextStyle strong;
    if (!p.isEmpty(QStringLiteral("contents_html_bold_font_type")))
        strong.font = p.str(QStringLiteral("contents_html_bold_font_type"));
    strong.color = body.color;
    // Inline keeps bold words within the running line instead of giving them a block of their own.
    strong.display = TextDisplay::Inline;
    sheet.setStyle(QStringLiteral("strong"), strong);
    TextStyle ul;
    ul.size = description.size;
    // Lists stay left-aligned even where the preset aligns the body and headings otherwise.
    ul.align = TextAlign::Left;
    // The list colour is derived from the body colour, so without a readable body colour it stays
    // unset.
    if (body.color)
        ul.color = Ui::brightenColor(*body.color, p.num(QStringLiteral("contents_bright_dark_variation"), 0));
    sheet.setStyle(QStringLiteral("ul"), ul);
    return sheet;
}

void CategoryRow::layout()
{
    TapFilter::useTouchPoints(app_);
    setCacheAsBitmap(true);
    const Record p = preset();
    const double W = ListStyle::rowWidth(app_);

    const auto title = ListStyle::text(*this, QStringLiteral("TitleTF"));
    const auto counter = ListStyle::text(*this, QStringLiteral("counterTF"));
    const auto description = ListStyle::text(*this, QStringLiteral("DescriptionTF"));
    const TextAutoSize anchor = centered() ? TextAutoSize::Center : TextAutoSize::Left;
    // Title and counter take plain text formats; the description is left out here because its
    // style sheet formats it. In the centred header the alignment from the preset is overridden.
    for (const auto& [field, prefix] : {std::pair{title, "category_title"}, std::pair{counter, "category_counter"}})
        if (field) {
            TextFormat f = ListStyle::format(p, QLatin1String(prefix), field->defaultTextFormat());
            if (centered())
                f.align = TextAlign::Center;
            field->setDefaultTextFormat(f);
            field->setAutoSize(anchor);
        }
    if (description) {
        description->setStyleSheet(std::make_shared<StyleSheet>(descriptionStyleSheet(p)));
        description->setAutoSize(TextAutoSize::Left);
    }

    // Colours.
    ListStyle::setIconsFolder(*this, {QStringLiteral("favoriteMC")}, p.str(QStringLiteral("icons_folder")));
    if (auto mark = favoriteMC())
        mark->setIconName(QStringLiteral("category_icon_favorite"));
    const std::optional<quint32> ui = ListStyle::colour(p, QStringLiteral("contents_ui_color"));
    const NodePtr background = child(QStringLiteral("fullColorContainer"));
    if (background)
        ListStyle::tintBackground(*background, p, QStringLiteral("itemlist_cat_background"));
    const NodePtr divider = child(QStringLiteral("rowDiv"));
    if (divider && ui)
        Ui::setColor(*divider, *ui, 0.5);
    // The divider takes the interface colour whenever there is one, but the mark also needs the
    // preset's colorize flag.
    if (const auto mark = favoriteMC(); mark && ui && p.flag(QStringLiteral("itemlist_items_colorize_icons")))
        Ui::setColor(*mark, *ui, 1);

    // Blocks.
    const QString image = datas.str(QStringLiteral("image"));
    const QString name = datas.str(QStringLiteral("name"));
    // Delimiters are stripped before the emptiness test below, so a description made of nothing
    // else counts as empty.
    const QString html = Helper::removeDelimiters(datas.str(QStringLiteral("description")));
    const std::optional<QString> count =
        ListStyle::counterText(ListStyle::greaterCount(datas), p.str(QStringLiteral("itemlist_cat_counter_suffix")));
    const NodePtr box = child(QStringLiteral("imageContainer"));
    // A block shows only when three things agree: the template has its node, the record has
    // content for it and the preset switches it on.
    const bool picture = box && !image.isEmpty() && p.flag(QStringLiteral("itemlist_show_cat_image"));
    const bool showTitle = title && !name.isEmpty() && p.flag(QStringLiteral("itemlist_show_cat_title"));
    const bool showDescription =
        description && !html.isEmpty() && p.flag(QStringLiteral("itemlist_show_cat_description"));
    const bool showCounter = counter && count && p.flag(QStringLiteral("itemlist_show_cat_counter"));

    const Blocks blocks{picture, showTitle, showCounter, showDescription, name, count.value_or(QString()), html};
    if (description && showDescription)
        app_.helper().followTextLinks(*description, screenContainer());
    // The favourite mark sits in the top right corner in both layouts.
    if (const auto mark = favoriteMC())
        mark->setPosition(W - mark->width() - ListStyle::indent(app_), ListStyle::indent(app_));
    // Both layouts set the texts and measure them, so the height is known only from here on.
    const double H = centered() ? layoutCentered(blocks) : layoutLeft(blocks);
    // The layout has already reserved the box at its template size, so the picture can arrive
    // later without moving the texts or changing the height.
    if (picture)
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, image), 0.5, box, box->width(), box->height(),
                               QStringLiteral("categoryImage"));
    if (background) {
        background->setPosition(0, 0);
        background->setWidth(W);
        background->setHeight(H);
    }
    // Blocks that do not show are removed only now, because the layouts look their nodes up again
    // through child().
    for (const auto& [shows, n] : {std::pair{picture, NodePtr(box)}, std::pair{showTitle, NodePtr(title)},
                                   std::pair{showCounter, NodePtr(counter)},
                                   std::pair{showDescription, NodePtr(description)}})
        if (n && !shows)
            n->removeFromParent();

    // The height, the divider below it, then the event the list waits for.
    height_ = H;
    if (divider) {
        divider->setWidth(W);
        // Full width at x W / 2 suits a divider whose origin lies in its middle.
        divider->setPosition(W / 2, H);
        // Only an explicit "0" removes the divider; a missing setting keeps it, and the centred
        // header ignores the setting.
        if (!centered() && p.str(QStringLiteral("itemlist_show_cat_divider")) == QLatin1String("0"))
            divider->removeFromParent();
    }
    ListStyle::loadBackground(app_, child(QStringLiteral("bkgImageContainer")), W, H, p,
                              QStringLiteral("itemlist_cat_background"), QStringLiteral("_"),
                              QStringLiteral("catRow_background"));
    // A listener may destroy this row during the dispatch. This local weak pointer outlives the
    // row, so the check afterwards touches no member.
    const std::weak_ptr<int> alive = alive_;
    if (const NodePtr container = parentContainer.lock()) {
        // nextY must be set before the dispatch, so that listeners can already place what follows
        // the header.
        if (auto* content = dynamic_cast<ContentContainer*>(container.get()))
            content->nextY = H;
        container->dispatch(ItemlistPage::CategoryLoaded);
    }
    if (alive.expired())
        return;
    wireFavorite();
}

// Gathers what both layouts need. A template without a picture box reports a picture of size 0 by
// 0.
CategoryRow::Parts CategoryRow::parts() const
{
    const NodePtr box = child(QStringLiteral("imageContainer"));
    return {ListStyle::indent(app_),
            ListStyle::rowWidth(app_),
            box,
            box ? box->width() : 0,
            box ? box->height() : 0,
            ListStyle::text(*this, QStringLiteral("TitleTF")),
            ListStyle::text(*this, QStringLiteral("counterTF")),
            ListStyle::text(*this, QStringLiteral("DescriptionTF"))};
}

// Picture to the right of the title and counter; the description below both.
double CategoryRow::layoutLeft(const Blocks& b)
{
    const Parts parts = this->parts();
    const auto& [pp, W, box, picW, picH, title, counter, description] = parts;
    place(box, W - picW - 2 * pp, 2 * pp);
    // With W 640, an indent of 20 and a picture 160 wide, the text gets 380: it runs from 40 to
    // 420 and the picture starts at 440, one indent further right. Without a picture the text gets
    // 560.
    const double textW = b.picture ? W - picW - 5 * pp : W - 4 * pp;
    for (const auto& field : {title, counter})
        if (field) {
            field->setX(2 * pp);
            field->setWidth(textW);
        }
    if (description) {
        description->setX(2 * pp);
        description->setWidth(W - 4 * pp);
    }

    // y is the position of the next field, while h sums up content only; at the start they differ
    // by the top margin of two indents.
    double y = 2 * pp;
    double h = 0;
    if (b.title) {
        title->setText(b.name);
        title->setY(y);
        y += title->height();
        h += title->height();
    }
    if (b.counter) {
        counter->setText(b.count);
        counter->setY(y);
        y += counter->height();
        h += counter->height();
    }
    if (b.description) {
        // With an indent of 20, a picture 120 high and texts of 50 in total, y goes from 90 to 90
        // + 70 + 10 = 170, just below the picture's bottom edge at 160, and h becomes 130. When
        // the texts are at least as tall as the picture, the description follows them directly.
        if (b.picture && picH > h) {
            // The description starts half an indent below the picture.
            y += picH - h + pp / 2;
            h = picH + pp / 2;
        }
        description->setHtmlText(b.html);
        description->setY(y);
        h += description->height();
    } else {
        h += 2 * pp;
    }
    // Adds two indents above and two below the content. In the example above, a description 60
    // high ends at 230 and the header is 130 + 60 + 80 = 270 high.
    return h + 4 * pp;
}

// Picture on top, the texts centred below it.
double CategoryRow::layoutCentered(const Blocks& b)
{
    const Parts parts = this->parts();
    const auto& [pp, W, box, picW, picH, title, counter, description] = parts;
    place(box, W / 2 - picW / 2, 2 * pp);
    for (const auto& field : {title, counter, description})
        if (field) {
            field->setX(2 * pp);
            field->setWidth(W - 4 * pp);
        }

    // The texts start right at the picture's bottom edge, or at the top margin when there is no
    // picture.
    double y = b.picture ? 2 * pp + picH : 2 * pp;
    if (b.title) {
        title->setText(b.name);
        title->setY(y);
        y += title->height();
    } else {
        // Without a title, one indent keeps the next text off the picture.
        y += pp;
    }
    if (b.counter) {
        counter->setText(b.count);
        counter->setY(y);
        y += counter->height();
    }
    if (b.description) {
        description->setHtmlText(b.html);
        description->setY(y);
        y += description->height();
    }
    // y already contains the top margin, so the four indents all lie below the content. With an
    // indent of 20, a picture of 120, a title of 30 and a counter of 20, y ends at 210 and the
    // height is 290.
    return y + 4 * pp;
}

// Links this category to the favourite button in the header bar's sub menu. Layout calls it last,
// once the row is known to have survived the dispatch.
void CategoryRow::wireFavorite()
{
    const Datas* d = app_.get<Datas>();
    isFavorite = d && d->checkIfFavorite(QStringLiteral("itemlist"), datas.str(QStringLiteral("id")));
    const ScreenPtr screen = screenContainer();
    const NodePtr subMenu = screen && screen->headerBar ? screen->headerBar->child(QStringLiteral("subMenu")) : nullptr;
    const NodePtr favBtn = subMenu ? subMenu->child(QStringLiteral("favBtn")) : nullptr;
    // Without the preset's permission or the button there is nothing to wire: the mark goes to
    // state 1 and favoriteWired_ stays false, though isFavorite keeps the value just read.
    if (!preset().flag(QStringLiteral("can_be_favorite")) || !subMenu || !favBtn) {
        if (auto mark = favoriteMC())
            mark->setState(1);
        return;
    }
    favoriteWired_ = true;
    FavoriteControl::Wiring wiring;
    wiring.isFavorite = isFavorite;
    wiring.targetView = QStringLiteral("itemlist");
    wiring.targetId = datas.str(QStringLiteral("id"));
    wiring.pageMark = favoriteMC();
    wiring.owner = alive_;
    // The header record carries no category_tree: the favourite is stored without a subtext.
    const Record record = datas;
    // The closure holds its own copy of the record, so building the entry does not reach into the
    // row.
    wiring.entry = [record] {
        return FavoriteControl::Entry{record.str(QStringLiteral("name")), QString(),
                                      record.str(QStringLiteral("category_tree")), record.str(QStringLiteral("image")),
                                      std::nullopt};
    };
    // Keeps the public flag in step with the toggle. It captures the bare row, so it must not run
    // after the row is gone.
    wiring.changed = [this](bool on) { isFavorite = on; };
    // favorite_ is a weak pointer, so the row does not keep the control alive.
    favorite_ = FavoriteControl::wire(app_, screen, std::move(wiring));
}

void CategoryRow::handleAddToFavorite()
{
    // Does nothing when no control was wired or the control is gone. The row's flag is not set
    // here; that is left to the changed callback.
    if (const auto control = favorite_.lock())
        control->set(true);
}

void CategoryRow::handleRemoveFromFavorite()
{
    // Same rule as for adding: without a live control the call has no effect.
    if (const auto control = favorite_.lock())
        control->set(false);
}

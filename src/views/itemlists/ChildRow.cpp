/*
 * Lays out one child-category row and prepares the screen its tap opens. layout() reads the row's
 * record and the screen's presets, places the clips against the row's width, then stacks the texts
 * in the room left over. The order matters: the picture decides where the texts start, and the
 * texts' heights decide where the block begins. Its last steps fill ctaArguments and arm the tap,
 * and open() later hands those arguments to Screens.
 */
#include "views/itemlists/ChildRow.h"

#include "Initialize.h"
#include "Startup/Datas.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <QJsonObject>

#include <cmath>

ChildRow::ChildRow(Initialize& app) : app_(app) {}

ChildRow::~ChildRow() = default;

// Null both when the child is missing and when it is of another type, so callers test the result
// before using it.
std::shared_ptr<ListFavoriteMark> ChildRow::favoriteMC() const
{
    return std::dynamic_pointer_cast<ListFavoriteMark>(child(QStringLiteral("favoriteMC")));
}

// With "Food" above and "Fruit" as parent_name the result is "Food - Fruit". The separator depends
// on the first part alone, so an empty parent_name still leaves "Food - ".
QString ChildRow::breadcrumb(const Record& screenDatas, const Record& childRecord)
{
    const QString above = screenDatas.str(QStringLiteral("parentCategory"));
    const QString parent = childRecord.str(QStringLiteral("parent_name"));
    return above.isEmpty() ? parent : above + QStringLiteral(" - ") + parent;
}

void ChildRow::layout()
{
    TapFilter::useTouchPoints(app_);
    setCacheAsBitmap(true);
    const ScreenPtr screen = screenContainer();
    // Without a screen an empty record stands in, so the preset lookups below need no null checks.
    const Record p = screen ? screen->presets : Record();
    const double pp = ListStyle::indent(app_);
    const double W = ListStyle::rowWidth(app_);
    // Read once before any child is moved, widened or removed, because the picture and the text
    // block are both centred on this height.
    const double H = height();

    const auto title = ListStyle::text(*this, QStringLiteral("TitleTF"));
    const auto counter = ListStyle::text(*this, QStringLiteral("counterTF"));
    for (const auto& [field, prefix] :
         {std::pair{title, "itemlist_children_title"}, std::pair{counter, "itemlist_children_counter"}})
        if (field) {
            // The format and auto-size go in before the text is set further down, so that the
            // heights measured there belong to the final look.
            field->setDefaultTextFormat(ListStyle::format(p, QLatin1String(prefix), field->defaultTextFormat()));
            field->setAutoSize(TextAutoSize::Left);
        }

    const std::optional<quint32> ui = ListStyle::colour(p, QStringLiteral("contents_ui_color"));
    const std::optional<quint32> bg =
        ListStyle::colour(p, QStringLiteral("itemlist_children_background_color"), QStringLiteral("background_color"));
    if (auto mark = favoriteMC())
        mark->setIconName(QStringLiteral("children_icon_favorite"));
    if (auto* chevron = dynamic_cast<ListIconClip*>(child(QStringLiteral("chevronContainer")).get()))
        chevron->setIconName(QStringLiteral("children_chevron_right"));
    ListStyle::setIconsFolder(*this, {QStringLiteral("favoriteMC"), QStringLiteral("chevronContainer")},
                              p.str(QStringLiteral("icons_folder")));

    const QString id = datas.str(QStringLiteral("id"));
    const QString name = datas.str(QStringLiteral("name"));
    const QString image = datas.str(QStringLiteral("image"));
    // The opacity as the creator gave it; an empty one is transparent, none at all opaque.
    const double a = opacity.isUndefined() ? 1 : ListStyle::alpha(opacity, 0);
    const std::optional<QString> count =
        ListStyle::counterText(ListStyle::greaterCount(datas), p.str(QStringLiteral("itemlist_cat_counter_suffix")));
    const Datas* d = app_.get<Datas>();
    isFavorite = d && d->checkIfFavorite(QStringLiteral("itemlist"), id);

    // Horizontal layout.
    const NodePtr chevron = child(QStringLiteral("chevronContainer"));
    const double chevronW = chevron ? chevron->width() : 0;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const double picW = box ? box->width() : 0;
    const double picH = box ? box->height() : 0;
    if (auto mark = favoriteMC())
        mark->setX(W - mark->width() - chevronW);
    if (box)
        box->setPosition(2 * pp, (H - picH) / 2);
    // The picture starts at two indents, so this leaves one indent after it: with pp 10 and a
    // picture 60 wide it covers 20 to 80 and the texts start at 90.
    double textX = 3 * pp + picW;
    if (chevron)
        chevron->setX(W - chevronW - pp);
    if (const NodePtr divider = child(QStringLiteral("rowDiv"))) {
        divider->setWidth(W);
        // The divider is placed by its middle, hence half the row's width.
        divider->setX(W / 2);
        if (ui)
            Ui::setColor(*divider, *ui, 0.5);
    }
    const NodePtr background = child(QStringLiteral("fullColorContainer"));
    const double backgroundH = background ? background->height() : H;
    for (const NodePtr& n : {background, ctaButton()})
        if (n)
            n->setWidth(W);

    if (auto mark = favoriteMC())
        mark->setState(isFavorite ? 2 : 1);

    // Tints.
    if (background)
        ListStyle::tintBackground(*background, bg, a);
    // Without a UI colour the icons keep their own. Either flag tints the chevron, but the
    // favourite mark follows the list's flag alone.
    if (ui) {
        const bool colorizeList = p.flag(QStringLiteral("itemlist_items_colorize_icons"));
        if (chevron && (colorizeList || p.flag(QStringLiteral("item_colorize_icons"))))
            Ui::setColor(*chevron, *ui, 1);
        if (const auto mark = favoriteMC(); mark && colorizeList)
            Ui::setColor(*mark, *ui, 1);
    }

    // Picture, or the texts take its room.
    if (!image.isEmpty() && box) {
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, image), 0.5, box, picW, picH,
                               QStringLiteral("categoryImage"));
    } else {
        textX = 2 * pp;
        if (box)
            box->removeFromParent();
    }

    // Title and counter, one block centred on the row.
    double T = 0;
    // A preset without this key still shows the counter, as only the exact text "0" hides it. A
    // record that yields no counter text hides it in either case.
    const bool showCounter = count && p.str(QStringLiteral("itemlist_children_show_cat_counter")) != QLatin1String("0");
    for (const auto& [field, text, shows] :
         {std::tuple{title, name, !name.isEmpty()}, std::tuple{counter, count.value_or(QString()), showCounter}}) {
        if (!field)
            continue;
        if (!shows) {
            // Taking the field out also clears its parent, which the placing loop below checks to
            // skip it.
            field->removeFromParent();
            continue;
        }
        field->setX(textX);
        // The width must be set before the height is read, since wrapping depends on it. With W
        // 320, textX 90 and a chevron 10 wide the field gets 220.
        field->setWidth(W - textX - chevronW);
        field->setText(text);
        T += field->height();
    }
    // A second pass is needed because the block's top depends on both heights: with H 80 and
    // fields of 30 and 20, T is 50, the title goes to 15 and the counter to 45.
    double y = (H - T) / 2;
    for (const auto& field : {title, counter})
        if (field && field->parent() == this) {
            field->setY(y);
            y += field->height();
        }

    // The children's alignment keys are spelt with a double underscore.
    ListStyle::loadBackground(app_, child(QStringLiteral("bkgImageContainer")), W, backgroundH, p,
                              QStringLiteral("itemlist_children_background"), QStringLiteral("__"),
                              QStringLiteral("childrenRow_background"));

    // Started from an empty record, so nothing from an earlier layout stays in the arguments.
    ctaArguments.screen = Record();
    ctaArguments.screen.set(QStringLiteral("name"), name);
    ctaArguments.screen.set(QStringLiteral("targetView"), QStringLiteral("itemlist"));
    ctaArguments.screen.set(QStringLiteral("targetViewId"), id);
    ctaArguments.screen.set(QStringLiteral("parentCategory"),
                            breadcrumb(screen ? screen->datas : Record(), datas));
    ctaArguments.screen.set(QStringLiteral("preset"), screen ? screen->datas.str(QStringLiteral("preset")) : QString());
    ctaArguments.elements = QJsonObject();
    // The row owns tap_, so a handler holding the row strongly could keep it alive through its own
    // member. The weak pointer lets the row go, and a late tap then does nothing.
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, ctaButton(), [weak] {
        if (const auto self = std::dynamic_pointer_cast<ChildRow>(weak.lock()))
            self->open();
    });
}

// Runs on a tap, with the arguments as layout() left them. Without Screens the tap has no effect.
void ChildRow::open()
{
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(ctaArguments, stage(), false, false, shared_from_this());
}

/*
 * Builds a recipe page in two passes that share one running position, nextY_. The first reads the
 * difficulty, lays out the head and makes a box for each value that has something to show. It then
 * hands nextY_ to the box stack, which calls back with the bottom of the boxes, and the second
 * pass continues from there. The choice of preparation text, made with the boxes, also decides
 * whether the second pass shows the full text.
 */
#include "views/recipes/RecipePage.h"

#include "Initialize.h"
#include "Startup/AlertContents.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "display/HtmlText.h"
#include "display/TextField.h"
#include "views/items/InfoBoxes.h"
#include "views/items/ItemPart.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/varH_extrafield_row.h"

#include <QStringList>

namespace {

// An HTML text that shows nothing ("", "<p></p>", "<ul> </ul>", "&nbsp;").
bool showsNothing(const QString& html)
{
    // Tags go before entities are decoded: an escaped "&lt;b&gt;" is visible text and would
    // otherwise be stripped as a tag. Trimming also drops the no-break space that "&nbsp;" decodes
    // to.
    return HtmlText::decodeEntities(AlertText::stripTags(html)).trimmed().isEmpty();
}

} // namespace

RecipePage::RecipePage(Initialize& app, QString name) : news_item(app, std::move(name)) {}

RecipePage::~RecipePage() = default;

void RecipePage::layOutPage()
{
    prepare();
    layOutBlocks();
    makeBoxes();
    // Laid out again at the end of keepRendering, since the page goes on growing under the boxes.
    layOutBackground();
    wireShare();
    wireFavorite();
    // The second pass may run at once (no variable box), after the head is complete.
    stack_->finish(nextY_, [this](double bottom) { keepRendering(bottom); });
}

void RecipePage::prepare()
{
    news_item::prepare();
    // Has to come before setUpDifficulty, whose overrides can then rely on difficulty_.
    difficulty_ = RecipeDifficulty::read(app(), record_.value(QStringLiteral("extra_fields")));
    setUpDifficulty();
}

void RecipePage::applyTextStyles()
{
    news_item::applyTextStyles();
    // The title keeps its centre, like the date.
    if (const auto title = ItemLayout::field(*this, QStringLiteral("TitleTF")))
        title->setAutoSize(TextAutoSize::Center);
}

// The order of the calls is the order down the page, because the steps share nextY_. The
// difficulty hook sits between title and subtitle, so a page that gives it room pushes only the
// subtitle and what follows.
void RecipePage::layOutBlocks()
{
    layOutPicture();
    afterPicture();
    layOutVideoLink();
    layOutIconStrip();
    layOutDate();
    layOutTitle();
    layOutDifficulty();
    layOutSubtitle();
    // The gap above the first box: layOutPage passes this nextY_ to the stack.
    nextY_ += 2 * p_;
}

// The extra gap is added under the same conditions that let a date show; otherwise the title would
// be pushed down by an empty space.
void RecipePage::layOutDate()
{
    // A shown date stands a further 2p below the picture than on other item pages.
    if (child(QStringLiteral("DateTF")) && !text(QStringLiteral("created")).isEmpty() &&
        preset_.flag(QStringLiteral("item_show_date")))
        nextY_ += 2 * p_;
    news_item::layOutDate();
}

void RecipePage::makeBoxes()
{
    stack_ = std::make_unique<InfoBoxStack>(app(), *this, parentScreen());
    const Conf* conf = app().get<Conf>();
    const Record params = conf ? conf->Params : Record();
    const QJsonValue fields = record_.value(QStringLiteral("extra_fields"));
    // Looks up in two steps: the parameter names the extra field, then the record gives that
    // field's value.
    const auto value = [&](const char* key) { return Helper::pickExtraField(fields, params.str(QLatin1String(key))); };
    const auto userText = [this](const char* key) { return Conf::userText(app(), QLatin1String(key)); };
    QStringList leftOut;

    struct Fixed {
        const char* what;
        const char* key;
        const char* icon;
        const char* pretext;
        std::shared_ptr<fixH_extrafield_row>* box;
    };
    // One entry per box of known height, in the order they join the stack; the last member points
    // at the slot in boxes_ to fill.
    const Fixed fixed[] = {
        {"doses", "recipe_doses_for_ef", "recipe_item_icon_doses", "RECIPE_DOSES_STRING_PRE", &boxes_.doses},
        {"preparation time", "recipe_preparation_time_ef", "recipe_item_icon_preparation_time",
         "RECIPE_PREPARATION_TIME_STRING_PRE", &boxes_.prepTime},
        {"cooking time", "recipe_cooking_time_ef", "recipe_item_icon_cooking_time", "RECIPE_COOKING_TIME_STRING_PRE",
         &boxes_.cookTime},
        {"cost", "recipe_cost_ef", "recipe_item_icon_cost", "RECIPE_COST_STRING_PRE", &boxes_.cost},
    };
    for (const Fixed& f : fixed) {
        const QString v = value(f.key);
        if (v.isEmpty()) {
            leftOut << QLatin1String(f.what);
            continue;
        }
        // When the stack gives no box, the slot stays null and the value isn't reported as left
        // out.
        const auto box = stack_->addFixed();
        if (!box)
            continue;
        box->icon = QLatin1String(f.icon);
        box->introtext = userText(f.pretext) + v;
        *f.box = box;
    }
    // The details are part of the preparation time box, so without a preparation time they don't
    // show.
    if (boxes_.prepTime)
        boxes_.prepTime->detailsText = value("recipe_preparation_time_details_ef");

    // Returns null both for a text that shows nothing and when the stack gives no box. The test is
    // showsNothing, not isEmpty, because markup such as "<p></p>" would otherwise make a titled
    // box without content.
    const auto variable = [&](const char* what, const QString& html, const char* icon, const char* title) {
        if (showsNothing(html)) {
            leftOut << QLatin1String(what);
            return std::shared_ptr<varH_extrafield_row>();
        }
        const auto box = stack_->addVariable();
        if (box) {
            box->icon = QLatin1String(icon);
            box->title = userText(title);
            box->introtext = html;
        }
        return box;
    };
    boxes_.ing = variable("ingredients", value("recipe_ingredients_ef"), "recipe_item_icon_ingredients",
                          "RECIPE_INGREDIENTS_TITLE");
    // The introduction is the preparation; without one the full text is, and shows only there.
    hideFulltext_ = showsNothing(text(QStringLiteral("introtext")));
    // With the introduction "<p></p>" and the full text "Mix well", the box gets "Mix well" and
    // hideFulltext_ keeps it from appearing again below.
    preparationText_ = text(hideFulltext_ ? QStringLiteral("fulltext") : QStringLiteral("introtext"));
    boxes_.prep = variable("preparation", preparationText_, "recipe_item_icon_preparation", "RECIPE_PREPARATION_TITLE");

    if (!leftOut.isEmpty())
        app().debug(QStringLiteral("application"),
                    QStringLiteral("recipe page: nothing for %1: left out").arg(leftOut.join(QStringLiteral(", "))));
}

void RecipePage::keepRendering(double boxesBottom)
{
    if (completed_)
        return;
    // Set before the layout starts, so a further call returns at once even if it arrives during
    // this pass.
    completed_ = true;
    nextY_ = boxesBottom;
    // An empty string stands in for a full text that the preparation box already shows.
    placeText(QStringLiteral("FulltextTF"), hideFulltext_ ? QString() : text(QStringLiteral("fulltext")),
              QStringLiteral("item_show_fulltext"), styles_.secondarySheet);
    layOutExtraFields();
    layOutRelated();
    layOutAttachments();
    layOutGallery();
    layOutClosingDivider();
    layOutBackground();
}

void RecipePage::loadIconInto(const NodePtr& box, const QString& iconName, const QString& vAlign,
                              const QString& hAlign) const
{
    if (Loaders* loaders = app().get<Loaders>(); loaders && box)
        loaders->iconpack(iconName, box, preset_.str(QStringLiteral("icons_folder")), QStringLiteral("proportionalInside"),
                          vAlign, hAlign);
}

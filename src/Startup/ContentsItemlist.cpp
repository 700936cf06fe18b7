// The item lists of "itemlist" screens: the list request, and each page of the answer
// laid out below the one before (category header, sub-category rows, item rows with
// in-row ads, load-more button).
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/ButtonView.h"
#include "Startup/Effects.h"
#include "Startup/Geo.h"
#include "Startup/Helper.h"
#include "Startup/ItemlistPage.h"
#include "Startup/ListRow.h"
#include "Startup/Messages.h"
#include "Startup/PageScroller.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "com/scrollController/ScrollController.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/ViewFactory.h"
#include "runtime/Tween.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace {

// Requests an item list and stacks its rows down the content area, with content.nextY as the
// cursor where the next view goes. getItemlist fetches a page, or reuses a distance-ordered list
// already held, and hands it to renderItemlistPage, which lets a category header report before
// itemlistPageBody lays out the rest. Rows below the sight wait in the screen's rowsOutOfSight
// queue and are added as the scroller moves. The load-more button calls getItemlist again with the
// counts reached, while nextInrow and the unused inrowads stay on the screen between pages.
const QString kApplication = QStringLiteral("application");
const QString kInrowAdClass = QStringLiteral("inrowad_ItemListRow");
const QString kLoadMoreClass = QStringLiteral("ctaButton");

// Without a Conf the result is an empty string, so callers pass it through a Loose conversion that
// has its own fallback.
QString param(const Initialize& app, const char* key)
{
    const Conf* conf = app.get<Conf>();
    return conf ? conf->Params.str(QLatin1String(key)) : QString();
}

// Conf.Params.itemlist_limit: items a page shows (below 1, or unreadable, counts as 1).
int pageLimit(const Initialize& app)
{
    return Loose::atLeastOne(QJsonValue(param(app, "itemlist_limit")));
}

// The list's end: an empty view at the cursor, so the measured content reaches it
// (the template stands on its bottom edge).
NodePtr makeEndMarker(ViewFactory* factory)
{
    // Falls back to a plain node when the factory has no marker to give, so the result is never
    // null and itemlistPageBody can ask for its parent without a check.
    NodePtr marker = factory ? factory->create(QStringLiteral("EmptyContentHeightMarker")) : nullptr;
    if (!marker)
        marker = Node::create(QStringLiteral("EmptyContentHeightMarker"));
    marker->setMouseEnabled(false);
    return marker;
}

// A page uses one marker and places it again whenever it grows: after the sub-category rows, after
// the items and below the load-more button.
void putMarker(ContentContainer& content, const NodePtr& marker, double y)
{
    marker->setPosition(0, y);
    content.addChild(marker);
}

// A row faded in from 2p above its place, one after another on the page's timeline.
void animateIn(Initialize& app, const std::shared_ptr<Timeline>& timeline, const NodePtr& row)
{
    // An unreadable time counts as 0 and a negative one is raised to 0. The row's place is read
    // before it is moved: with an indent of 10, a row at 300 starts at 280 and ends at 300. Call
    // this only after placeRow, which compares the row's real place with the sight.
    const double seconds = std::max(0.0, Loose::real(QJsonValue(param(app, "content_animation_time")), 0));
    const double y = row->y();
    row->setAlpha(0);
    row->setY(y - 2 * UiLayout::indent(app));
    TweenVars vars;
    vars.to = {{QStringLiteral("alpha"), 1.0}, {QStringLiteral("y"), y}};
    timeline->append(row, seconds, vars);
}

// The part of the content area a screen shows now, in the area's own units, and as
// much again below it: rows down to there are shown at once, the rest when the list
// scrolls near them.
double sightLimit(const ContentContainer& content)
{
    // Without a stage nothing can be measured, so the limit is infinite and rows are added at
    // once. Otherwise, for an unscaled area scrolled by 200 on a stage 600 high, top is 200 and
    // bottom 800, which gives a limit of 1400.
    const Stage* stage = content.stage();
    if (!stage)
        return std::numeric_limits<double>::infinity();
    const double top = content.globalToLocal(QPointF(0, 0)).y();
    const double bottom = content.globalToLocal(QPointF(0, stage->stageHeight())).y();
    return bottom + (bottom - top);
}

// Adds a row at its place, or, when it stands below the sight (or rows above it wait
// already), keeps it aside: it joins the content area, and lays itself out, when the
// list scrolls near it. Its slot is taken either way, and the end marker keeps the
// content's extent. Returns whether the row was added now.
bool placeRow(ScreenContainer& screen, const NodePtr& row, double limit)
{
    // Once one row waits, those after it must wait too. That keeps the queue in order of y, which
    // revealInSight relies on when it stops at the first row beyond the limit.
    if (!screen.rowsOutOfSight.empty() || row->y() > limit) {
        screen.rowsOutOfSight.push_back(row);
        return false;
    }
    screen.contentContainer->addChild(row);
    return true;
}

// An item row below the sight that is not made yet: it stands in the queue of waiting
// rows with its name and place, its slot (its class's template height) taken, and is
// made, as its creator would make it, when the list scrolls near it.
class WaitingRow : public Node {
public:
    // This node is only a placeholder in the queue and is not itself added to the content area.
    // make() builds the real row on demand and gives null when the creator does.
    WaitingRow(const QString& name, std::function<NodePtr()> make) : Node(name), make_(std::move(make)) {}
    NodePtr make() const { return make_ ? make_() : nullptr; }

private:
    std::function<NodePtr()> make_;
};

// Takes rows from the front of the queue until one stands below the current limit. A placeholder
// is swapped for its real row first; if that can't be made, nothing is added and its slot stays
// blank.
void revealInSight(ScreenContainer& screen)
{
    if (!screen.contentContainer)
        return;
    const double limit = sightLimit(*screen.contentContainer);
    while (!screen.rowsOutOfSight.empty() && screen.rowsOutOfSight.front()->y() <= limit) {
        // The pointer is copied, not referenced, because pop_front destroys the queue's own entry.
        // The row leaves the queue before it is made and added, so a nested call during addChild
        // can't take the same row twice.
        NodePtr row = screen.rowsOutOfSight.front();
        screen.rowsOutOfSight.pop_front();
        if (const auto* waiting = dynamic_cast<const WaitingRow*>(row.get()))
            row = waiting->make();
        if (row)
            screen.contentContainer->addChild(row);
    }
}

// An item row of the list as its creator sets it up: name, screen, id, record (its
// picture replaced by the override when the preset asks), content area, opacity, place.
NodePtr makeItemRow(Initialize& app, const ScreenPtr& screen, const QString& className, const QString& name,
                    const Record& item, double y)
{
    // Used both for rows made at once and for those made later through a WaitingRow, when the
    // screen may be gone; a null screen gives no row. The caller adds the result, so its record,
    // screen and place are set before it is shown.
    ViewFactory* factory = app.get<ViewFactory>();
    const NodePtr view = factory && screen ? factory->create(className) : nullptr;
    if (!view)
        return nullptr;
    view->setName(name);
    ScreenBound::bind(*view, screen);
    if (ElementView* e = ElementView::of(*view)) {
        e->id = item.str(QStringLiteral("id"));
        e->datas = item;
        e->parentContainer = screen->contentContainer;
    }
    if (ListRow* row = ListRow::of(*view))
        row->opacity = screen->presets.value(QStringLiteral("itemlist_items_background_opacity"));
    view->setPosition(0, y);
    return view;
}

// Shows waiting rows as the screen's scroller moves (the scroller comes with the
// first page that needs one).
void watchScroller(const ScreenPtr& screen, const std::shared_ptr<int>& alive)
{
    // Each page calls this, but the flag lets only the first call on a screen attach the listener;
    // otherwise every page would add one more.
    if (screen->rowsWatchScroller)
        return;
    screen->rowsWatchScroller = true;
    // The listener sits on the screen's own scroller, so a strong pointer here would let the
    // screen keep itself alive.
    const std::weak_ptr<ScreenContainer> weak = screen;
    const auto attach = [weak, alive] {
        const ScreenPtr s = weak.lock();
        if (!s || !s->scroller)
            return;
        s->scroller->addListener(
            ScrollController::SCROLL_POSITION_CHANGE,
            [weak](Event&) {
                if (const ScreenPtr target = weak.lock())
                    revealInSight(*target);
            },
            alive);
    };
    // With no scroller yet, attaching waits for ScrollerCreated. The screen's scroller is read
    // again inside attach, so the one that exists by then is used.
    if (screen->scroller)
        attach();
    else
        screen->once(Screens::ScrollerCreated, [attach](Event&) { attach(); }, alive);
}

// A missing key or a value that is not an array gives an empty list, so the layout code needs no
// type checks.
QJsonArray listOf(const Record& answer, const QString& key)
{
    return answer.value(key).toArray();
}

} // namespace

// ------------------------------------------------------------------ ItemlistPage

namespace ItemlistPage {

// Fractions are cut and anything not finite or not above 0 counts as 0: 12.7 gives 12, -3 gives 0.
// The cap of 1e9 keeps the conversion within int, where a larger double would be undefined
// behaviour.
int wholeCount(const QJsonValue& count)
{
    const double n = Loose::number(count);
    return std::isfinite(n) && n > 0 ? int(std::min(std::trunc(n), 1e9)) : 0;
}

// The larger count wins and the two are not added: itemcount 4 with childrencount 10 gives 10.
int categoryCount(const Record& category)
{
    return std::max(wholeCount(category.value(QStringLiteral("itemcount"))),
                    wholeCount(category.value(QStringLiteral("childrencount"))));
}

// The main switch alone is not enough: at least one of title, description and image must be on
// too, and there must be a category to show.
bool showsHeader(const Record& preset, const QJsonArray& categories)
{
    return preset.str(QStringLiteral("itemlist_show_cat_mainblock")) == QLatin1String("1") &&
           (preset.str(QStringLiteral("itemlist_show_cat_title")) == QLatin1String("1") ||
            preset.str(QStringLiteral("itemlist_show_cat_description")) == QLatin1String("1") ||
            preset.str(QStringLiteral("itemlist_show_cat_image")) == QLatin1String("1")) &&
           !categories.isEmpty();
}

// Builds one record for the header from all categories. The id, image and description come from
// the first; with several, the names are joined and the counts added, so categories of 10 and 15
// items give a total of 25. That total becomes the content's itemCount, which bounds paging. No
// categories give an empty record and a total of 0.
Header header(const QJsonArray& categories, const Record& preset, const Record& screenDatas)
{
    Header h;
    if (categories.isEmpty())
        return h;
    const Record first(categories.first().toObject());
    Record& r = h.record;
    r.set(QStringLiteral("id"), first.value(QStringLiteral("id")));
    if (categories.size() == 1) {
        r.set(QStringLiteral("name"), first.value(QStringLiteral("name")));
        r.set(QStringLiteral("itemcount"), first.value(QStringLiteral("itemcount")));
        r.set(QStringLiteral("childrencount"), first.value(QStringLiteral("childrencount")));
        h.total = categoryCount(first);
    } else {
        QStringList names;
        for (const QJsonValue& c : categories) {
            const Record category(c.toObject());
            names << category.str(QStringLiteral("name"));
            h.total += categoryCount(category);
        }
        r.set(QStringLiteral("name"), names.join(QStringLiteral(", ")));
        r.set(QStringLiteral("itemcount"), h.total);
        r.set(QStringLiteral("childrencount"), h.total);
    }
    const bool useOverride = preset.str(QStringLiteral("itemlist_use_override")) == QLatin1String("1");
    r.set(QStringLiteral("image"), useOverride && !first.isEmpty(QStringLiteral("image_override"))
                                       ? first.str(QStringLiteral("image_override"))
                                       : first.str(QStringLiteral("image")));
    r.set(QStringLiteral("description"), Helper::removeDelimiters(first.str(QStringLiteral("description"))));
    // These come last so that a non-empty override from the screen's own data replaces what the
    // categories gave, an image_override included.
    for (const auto& [key, field] : {std::pair{"target_cat_title_override", "name"},
                                     std::pair{"target_cat_image_override", "image"},
                                     std::pair{"target_cat_description_override", "description"}})
        if (!screenDatas.isEmpty(QLatin1String(key)))
            r.set(QLatin1String(field), screenDatas.str(QLatin1String(key)));
    return h;
}

// Accepts an array or a comma-separated text. Entries are trimmed and empty ones dropped, so "4,
// 7,,9" gives 4, 7 and 9, and an id can be compared exactly.
QStringList adCategoryIds(const QJsonValue& ids)
{
    QStringList out;
    const QJsonArray list = ids.isArray() ? ids.toArray() : QJsonArray();
    if (ids.isArray()) {
        for (const QJsonValue& id : list)
            out << Loose::text(id).trimmed();
    } else {
        for (const QString& id : Loose::text(ids).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << id.trimmed();
    }
    out.removeAll(QString());
    return out;
}

bool adShown(const Record& ad, const std::optional<QString>& categoryId)
{
    const Record aspect = ad.record(QStringLiteral("aspect_params"));
    const QString showIn = aspect.str(QStringLiteral("show_in"));
    if (showIn == QLatin1String("all"))
        return true;
    // Without a category the ad can't count as named, so "only" hides it and "but" shows it. A
    // show_in value other than the three handled here hides the ad.
    const bool named = categoryId && adCategoryIds(aspect.value(QStringLiteral("k2categoriesId"))).contains(*categoryId);
    if (showIn == QLatin1String("only"))
        return named;
    if (showIn == QLatin1String("but"))
        return !named;
    return false;
}

// On tablets only element_height_t is read, with no fallback to the phone's height; a missing,
// unreadable or negative height gives 0.
double adHeight(const Record& ad, bool tablet)
{
    const Record aspect = ad.record(QStringLiteral("aspect_params"));
    const double h = Loose::number(aspect.value(tablet ? QStringLiteral("element_height_t") : QStringLiteral("element_height")));
    return std::isfinite(h) && h > 0 ? h : 0;
}

} // namespace ItemlistPage

// ------------------------------------------------------------------ the request

FormVars Contents::itemlistVars(const ScreenContainer& screen, int start, const QString& view) const
{
    const Record& p = screen.presets;
    FormVars vars = contentVars(screen, view);
    vars.push_back({QStringLiteral("fetch"), p.str(QStringLiteral("itemlist_fetch_children_items"))});
    vars.push_back({QStringLiteral("order"), p.str(QStringLiteral("itemlist_items_order"))});
    vars.push_back({QStringLiteral("filter"), p.str(QStringLiteral("itemlist_items_filter"))});
    vars.push_back({QStringLiteral("imageQuality"), p.str(QStringLiteral("itemlist_items_image_quality"))});
    vars.push_back({QStringLiteral("split"), p.str(QStringLiteral("splitTitle"))});
    // A list of one id travels as that id.
    if (!screen.datas.isEmpty(QStringLiteral("targetViewId")))
        vars.push_back({QStringLiteral("id"), screen.targetViewId()});
    // A distance-ordered request asks for the whole list, so it carries the position instead of
    // start and limit. getItemlist settles geoRequest before it calls this, or the wrong pair
    // would be sent.
    if (screen.geoRequest) {
        const Geo* geo = app_.get<Geo>();
        vars.push_back({QStringLiteral("geoOn"), geo ? geo->geoOn(p.str(QStringLiteral("geoOrderOn"))) : QString()});
    } else {
        vars.push_back({QStringLiteral("start"), QString::number(start)});
        vars.push_back({QStringLiteral("limit"), QString::number(pageLimit(app_))});
    }
    return vars;
}

void Contents::getItemlist(const ScreenPtr& screen, int start, const QString& view, int geoLoadedCount)
{
    if (!screen)
        return;
    // geoOrdering means the one distance-ordered request has been made, so later calls skip the
    // network and lay out the next part of screen->items.
    if (screen->geoOrdering) {
        // The whole distance-ordered list is here: the next part of it is only laid out.
        renderItemlistPage(screen, start, geoLoadedCount);
        return;
    }
    // Runs before the variables are built because itemlistVars chooses its fields by geoRequest.
    // Clearing it when there is no position turns the list into a paged one for the pages that
    // follow as well.
    if (screen->geoRequest) {
        const Geo* geo = app_.get<Geo>();
        if (!geo || geo->geoOn(screen->presets.str(QStringLiteral("geoOrderOn"))).isEmpty()) {
            app_.debug(kApplication, QStringLiteral("List %1: no position to order by, the list is paged").arg(screen->name()));
            screen->geoRequest = false;
        } else {
            screen->geoOrdering = true;
        }
    }
    const FormVars vars = itemlistVars(*screen, start, view);
    load(
        screen, vars, QStringLiteral("itemsLoader") + screen->targetViewId(),
        [this, start, geoLoadedCount](const ScreenPtr& s, const Record& answer) {
            removePreloader();
            // Categories, sub-categories and ads are taken from the first answer only. Later pages
            // must leave them alone: nextInrow and the ads still unused carry on from the page
            // before.
            if (start == 0) {
                s->nextInrow = Loose::integer(QJsonValue(param(app_, "inrow_first_row")), 0);
                s->categories = listOf(answer, QStringLiteral("categories"));
                s->children = listOf(answer, QStringLiteral("children"));
                s->inrowads = listOf(answer, QStringLiteral("inrowads"));
            }
            if (!answer.value(QStringLiteral("items")).isArray() && answer.contains(QStringLiteral("items")))
                app_.debug(kApplication, QStringLiteral("List %1: \"items\" is not a list").arg(s->name()));
            // Each answer replaces the items, so in a paged list they hold the current page only,
            // and row indexes start at 0 again while start keeps counting.
            s->items = listOf(answer, QStringLiteral("items"));
            renderItemlistPage(s, start, geoLoadedCount);
        },
        [this, start, geoLoadedCount](const ScreenPtr& s) {
            if (start == 0) {
                s->geoOrdering = false; // the one distance-ordered request failed: it may be asked again
                bodyFailed(s);
                return;
            }
            // A later page that failed: its button comes back, so the page can be asked for again.
            removePreloader();
            if (s->geoOrdering)
                return;
            // With no marker given, the end marker of the page before stays where it is, already
            // below the button's place. start is unchanged, so another tap asks for the same page.
            addLoadMore(s, start, geoLoadedCount, nullptr, nullptr);
            if (s->scroller)
                s->scroller->setContentRect(std::nullopt, true);
        });
}

// ------------------------------------------------------------------ the page

void Contents::renderItemlistPage(const ScreenPtr& screen, int start, int geoLoadedCount)
{
    if (!screen || !screen->contentContainer)
        return;
    ContentContainer& content = *screen->contentContainer;
    const NodePtr marker = makeEndMarker(app_.get<ViewFactory>());
    // The category header belongs to the first page; later ones go straight to their rows at the
    // cursor.
    if (start != 0) {
        itemlistPageBody(screen, start, geoLoadedCount, marker);
        return;
    }
    const Record& p = screen->presets;
    if (!ItemlistPage::showsHeader(p, screen->categories)) {
        // Without a header the total is simply the number of items in this answer.
        content.itemCount = int(screen->items.size());
        itemlistPageBody(screen, start, geoLoadedCount, marker);
        return;
    }

    const ItemlistPage::Header h = ItemlistPage::header(screen->categories, p, screen->datas);
    content.itemCount = h.total;
    ViewFactory* factory = app_.get<ViewFactory>();
    QString className = QStringLiteral("CategoryRow") + p.str(QStringLiteral("itemlist_cat_layout"));
    if (factory && !factory->hasClass(className)) {
        app_.debug(kApplication, QStringLiteral("No category header \"%1\": the list takes CategoryRow").arg(className));
        className = QStringLiteral("CategoryRow");
    }
    const NodePtr row = factory ? factory->create(className) : nullptr;
    ListRow* header = row ? ListRow::of(*row) : nullptr;
    if (!header) {
        // Without a header that can report its height the rest of the page must not wait.
        itemlistPageBody(screen, start, geoLoadedCount, marker);
        return;
    }
    const std::weak_ptr<ScreenContainer> weak = screen;
    // Registered before the row is added at the end of this method, so a header that reports
    // during addChild is heard. The body starts wherever nextY stands at that moment, as nothing
    // here moves the cursor past the header. The handler runs once, or a second report would lay
    // the page out twice.
    content.once(
        ItemlistPage::CategoryLoaded,
        [this, weak, start, geoLoadedCount, marker](Event&) {
            if (const ScreenPtr s = weak.lock())
                itemlistPageBody(s, start, geoLoadedCount, marker);
        },
        alive_);
    row->setName(QStringLiteral("cat-") + h.record.str(QStringLiteral("id")));
    header->setScreenContainer(screen);
    header->parentContainer = screen->contentContainer;
    header->opacity = p.value(QStringLiteral("itemlist_cat_background_opacity"));
    header->datas = h.record;
    row->setPosition(0, content.nextY);
    content.addChild(row);
}

// Needs a screen with a content area, as it is used unchecked. Stacks the sub-category rows, then
// the items with their ads, then the button, and brings the scroller up to date at the end.
void Contents::itemlistPageBody(const ScreenPtr& screen, int start, int geoLoadedCount, const NodePtr& marker)
{
    ContentContainer& content = *screen->contentContainer;
    const Record& p = screen->presets;
    ViewFactory* factory = app_.get<ViewFactory>();
    const std::shared_ptr<Timeline> timeline = app_.tweens().timeline();
    const bool tablet = UiLayout::tablet(app_);
    // Taken once, before rows are added, so the whole page is judged against the same scroll
    // position.
    const double sight = sightLimit(content);
    // A view at the cursor, which then moves by the view's height (its template's, as
    // measured right after it was placed), or by `advance` when given. Rows that wait out
    // of sight show without a fade-in when they come.
    const auto stack = [&](const NodePtr& view, std::optional<double> advance, bool animated) {
        view->setPosition(0, content.nextY);
        const bool added = placeRow(*screen, view, sight);
        // The cursor moves even when the row only waits, so later rows keep their places and
        // nothing shifts when it is revealed.
        content.nextY += advance ? *advance : view->height();
        if (animated && added)
            animateIn(app_, timeline, view);
    };

    // Sub-category rows: first page, one category.
    if (start == 0 && screen->categories.size() == 1 && !screen->children.isEmpty() &&
        p.str(QStringLiteral("itemlist_show_cat_children")) == QLatin1String("1") && factory) {
        const bool useOverride = p.str(QStringLiteral("itemlist_children_use_override")) == QLatin1String("1");
        const bool animated = p.str(QStringLiteral("itemlist_children_use_animation")) == QLatin1String("1");
        for (int i = 0; i < screen->children.size(); ++i) {
            const NodePtr row = factory->create(QStringLiteral("ChildRow"));
            ListRow* child = row ? ListRow::of(*row) : nullptr;
            // Every row here has the same class, so if one can't be made as a ListRow the loop
            // ends.
            if (!child)
                break;
            Record record(screen->children.at(i).toObject());
            if (useOverride && !record.isEmpty(QStringLiteral("image_override")))
                record.set(QStringLiteral("image"), record.value(QStringLiteral("image_override")));
            row->setName(QStringLiteral("child-%1").arg(i));
            child->setScreenContainer(screen);
            child->parentContainer = screen->contentContainer;
            child->opacity = p.value(QStringLiteral("itemlist_children_background_opacity"));
            child->datas = record;
            stack(row, std::nullopt, animated);
        }
        putMarker(content, marker, content.nextY);
    }

    // Item rows, with in-row ads before the places the rhythm gives.
    const QString className = p.str(QStringLiteral("itemlist_view")) + QStringLiteral("_ItemListRow");
    const bool fetchItems = p.str(QStringLiteral("itemlist_fetch_items")) == QLatin1String("1");
    if (!screen->items.isEmpty() && fetchItems) {
        if (!factory || !factory->knows(className)) {
            app_.debug(kApplication, QStringLiteral("List %1: no row class \"%2\", its items are not shown")
                                         .arg(screen->name(), className));
        } else {
            const int limit = pageLimit(app_);
            const int available = int(screen->items.size());
            int from = 0;
            int to = 0;
            // A distance-ordered list holds all its items, so from and to index the whole of it; a
            // paged one indexes only the current answer. With a limit of 20 and 45 items, the
            // second page runs from 20 to min(40, 45, 45) = 40 in the first case, and from 0 to
            // min(20, 25, 20) = 20 in the second.
            if (screen->geoRequest) {
                from = geoLoadedCount;
                to = std::min({start + limit, content.itemCount, available});
            } else {
                to = std::min({limit, content.itemCount - start, available});
            }
            const bool useOverride = p.str(QStringLiteral("itemlist_items_use_override")) == QLatin1String("1");
            const bool animated = p.str(QStringLiteral("itemlist_items_use_animation")) == QLatin1String("1");
            const bool ads = p.str(QStringLiteral("load_adv")) == QLatin1String("1");
            // At least 1, so the place of the next ad always moves forward.
            const int rhythm = Loose::atLeastOne(QJsonValue(param(app_, "inrow_ads_rithm")));
            const std::optional<QString> categoryId =
                screen->categories.isEmpty()
                    ? std::nullopt
                    : std::optional<QString>(Loose::text(screen->categories.first().toObject().value(QStringLiteral("id"))));
            bool adClassMissing = false;
            // The row class's template height, measured on the first row made.
            std::optional<double> rowHeight;
            for (int k = from; k < to; ++k) {
                // start is the item's position in the whole list, counted from 0, not in this
                // answer. With nextInrow at 3 and a rhythm of 5, ads stand before positions 3, 8
                // and 13, across page borders too.
                if (ads && start == screen->nextInrow && !screen->inrowads.isEmpty()) {
                    // The ad seam: the first eligible ad of the list stands before this item.
                    if (!factory->knows(kInrowAdClass)) {
                        if (!adClassMissing)
                            app_.debug(kApplication, QStringLiteral("List %1: no \"%2\" yet, its ads wait")
                                                         .arg(screen->name(), kInrowAdClass));
                        adClassMissing = true;
                    } else {
                        while (!screen->inrowads.isEmpty()) {
                            const Record ad(screen->inrowads.first().toObject());
                            // An ad is used up whether it is shown or not: one that doesn't fit
                            // this category is dropped for good and the next is tried. If none
                            // fits, nextInrow stays and the list of ads is empty.
                            screen->inrowads.removeFirst();
                            if (!ItemlistPage::adShown(ad, categoryId))
                                continue;
                            const NodePtr view = factory->create(kInrowAdClass);
                            if (view) {
                                ScreenBound::bind(*view, screen);
                                if (ElementView* e = ElementView::of(*view)) {
                                    e->datas = ad;
                                    e->parentContainer = screen->contentContainer;
                                }
                                stack(view, ItemlistPage::adHeight(ad, tablet), animated);
                            } else {
                                // An ad whose view can't be made still leaves its height free and
                                // counts for the rhythm.
                                content.nextY += ItemlistPage::adHeight(ad, tablet);
                            }
                            screen->nextInrow += rhythm;
                            break;
                        }
                    }
                }
                // A copy, so putting the override in place of the picture leaves screen->items as
                // the server sent them.
                Record item(screen->items.at(k).toObject());
                if (useOverride && !item.isEmpty(QStringLiteral("image_override")))
                    item.set(QStringLiteral("image"), item.value(QStringLiteral("image_override")));
                const QString name = QStringLiteral("item-%1").arg(k);
                const double y = content.nextY;
                // The page's first row is always really made, even below the sight, because its
                // height is what the placeholders after it take as their slot.
                if (rowHeight && (!screen->rowsOutOfSight.empty() || y > sight)) {
                    // Below the sight, once the class's height is known: made when it comes near.
                    Initialize* app = &app_;
                    // The screen owns the queue and the queue owns this closure, so a strong
                    // pointer would form a cycle. The app is held by plain pointer and must
                    // outlive the waiting rows.
                    const std::weak_ptr<ScreenContainer> weakScreen = screen;
                    const auto waiting = std::make_shared<WaitingRow>(name, [app, weakScreen, className, name, item, y] {
                        return makeItemRow(*app, weakScreen.lock(), className, name, item, y);
                    });
                    waiting->setPosition(0, y);
                    screen->rowsOutOfSight.push_back(waiting);
                    content.nextY += *rowHeight;
                } else if (const NodePtr view = makeItemRow(app_, screen, className, name, item, y)) {
                    stack(view, std::nullopt, animated);
                    // Measured as the distance the cursor moved, which is the height the row was
                    // given in the stack.
                    if (!rowHeight)
                        rowHeight = content.nextY - y;
                }
                // Counts items passed, even one whose row couldn't be made, since the final value
                // is where the next page starts.
                ++start;
                if (screen->geoRequest)
                    ++geoLoadedCount;
            }
            putMarker(content, marker, content.nextY);
            // More only while the total promises more and the answers still bring them:
            // a short or empty page ends a paged list, the end of the whole list a
            // distance-ordered one.
            const bool more = content.itemCount > start &&
                              (screen->geoRequest ? geoLoadedCount < available : available >= limit);
            // With a total of 45 and a limit of 20, the second page ends at start 40 with 20 items
            // received, so a button follows. The third brings 5, fewer than the limit, and the
            // list ends even if the total were too high.
            if (more)
                addLoadMore(screen, start, geoLoadedCount, marker, animated ? timeline : nullptr);
        }
    }
    // Reached with an unplaced marker when the page had neither sub-category rows nor item rows;
    // the content still needs its end.
    if (!marker->parent())
        putMarker(content, marker, content.nextY);
    // Must come before CreateScroller is dispatched below, or a scroller created at once would
    // announce itself before anyone listens.
    watchScroller(screen, alive_);
    timeline->play();

    if (screen->scroller)
        screen->scroller->setContentRect(std::nullopt, true);
    else
        screen->dispatch(Screens::CreateScroller);
}

// Places the button at the cursor without moving nextY, so the next page's first row takes its
// place. The marker may be null after a failed page, and the timeline is null when no fade-in is
// wanted.
void Contents::addLoadMore(const ScreenPtr& screen, int start, int geoLoadedCount, const NodePtr& marker,
                              const std::shared_ptr<Timeline>& timeline)
{
    ViewFactory* factory = app_.get<ViewFactory>();
    ContentContainer& content = *screen->contentContainer;
    if (!factory || !factory->knows(kLoadMoreClass)) {
        app_.debug(kApplication, QStringLiteral("List %1: no \"%2\" to load more with").arg(screen->name(), kLoadMoreClass));
        return;
    }
    const NodePtr button = factory->create(kLoadMoreClass);
    if (!button)
        return;
    const Record& p = screen->presets;
    const double W = UiLayout::rowWidth(app_);
    const double pp = UiLayout::indent(app_);
    for (const char* name : {"bkg", "topRowDiv", "botRowDiv"})
        if (const NodePtr part = button->child(QLatin1String(name)))
            part->setWidth(W);
    for (const char* name : {"topRowDiv", "botRowDiv"})
        if (const NodePtr divider = button->child(QLatin1String(name)))
            divider->setX(W / 2);
    if (const NodePtr field = button->child(QStringLiteral("readmoreTF"))) {
        // Leaves two indents free on each side: with a width of 400 and an indent of 10, the field
        // starts at 20 and is 360 wide.
        field->setX(2 * pp);
        field->setWidth(W - 4 * pp);
    }
    if (ButtonView* bar = ButtonView::of(*button))
        bar->setButton(screen, p.isEmpty(QStringLiteral("itemlist_readmore_label"))
                                   ? param(app_, "readmore_text")
                                   : p.str(QStringLiteral("itemlist_readmore_label")));
    button->setPosition(0, content.nextY);
    // The sight is measured again here because, after a failed request, the list may have been
    // scrolled since the page was laid out. A button below it waits in the same queue as the rows.
    const bool added = placeRow(*screen, button, sightLimit(content));
    if (marker)
        putMarker(content, marker, content.nextY + button->height());
    if (timeline && added)
        animateIn(app_, timeline, button);

    const std::weak_ptr<ScreenContainer> weak = screen;
    // The listener belongs to the button itself, so holding it strongly would keep the button
    // alive.
    const std::weak_ptr<Node> weakButton = button;
    button->addListener(
        PointerEvents::Click,
        [this, weak, weakButton, start, geoLoadedCount](Event&) {
            const ScreenPtr s = weak.lock();
            const NodePtr b = weakButton.lock();
            // Only a button still in the content area reacts, so a second tap after its removal
            // does nothing.
            if (!s || !b || b->parent() != s->contentContainer.get())
                return;
            if (Effects* effects = app_.get<Effects>())
                effects->playVibration(QStringLiteral("Tap"));
            // Gone at once: the next page starts where it stood and can't be asked for twice.
            b->removeFromParent();
            // Set before getItemlist, which for a distance-ordered list lays out the next part
            // within the call. Such a list also needs no preloader, as nothing is requested.
            s->screenScrollToTop = s->presets.str(QStringLiteral("screen_scrollToTopOnLoadMore")) == QLatin1String("1");
            if (!s->geoOrdering)
                if (Messages* messages = app_.get<Messages>())
                    messages->showPreloader();
            getItemlist(s, start, QStringLiteral("itemlist"), geoLoadedCount);
        },
        alive_);
}

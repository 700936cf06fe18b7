// The bodies of "zoom" and "system" screens: the favourites, the notifications and the
// tutorial and the search. "barcode", and "user" while users are off, have no body of
// their own.
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/FavoriteControl.h"
#include "Startup/ListRow.h"
#include "Startup/Messages.h"
#include "Startup/PageView.h"
#include "Startup/PagerDot.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/SystemResponses.h"
#include "Startup/TutorialControls.h"
#include "Startup/Ui.h"
#include "com/scrollController/ScrollController.h"
#include "display/Stage.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "runtime/Tween.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kApplication = QStringLiteral("application");
// The fixed title of the favourites' instructions.
const QString kFavoritesTitle = QStringLiteral("Preferiti");
// The pager's dots are laid out 16 x 16 base units each.
constexpr double kPagerDot = 16;
constexpr double kFavoritesAlertDelay = 1;

// A missing Conf gives an empty string, so callers get blank text or an empty image name instead
// of having to check for the service themselves.
QString param(const Initialize& app, const QString& key)
{
    const Conf* conf = app.get<Conf>();
    return conf ? conf->Params.str(key) : QString();
}

// An end marker the factory makes (its template places it), or an empty one.
NodePtr endMarker(Initialize& app, const QString& name)
{
    // With no factory, or when the factory gives nothing, a plain node stands in, so callers can
    // use the result without a null check. They set the position themselves after this returns.
    ViewFactory* factory = app.get<ViewFactory>();
    NodePtr marker = factory ? factory->create(name) : nullptr;
    if (!marker)
        marker = Node::create(name);
    // The name is set on both kinds of node, so a marker is found under the same name wherever it
    // came from.
    marker->setName(name);
    marker->setMouseEnabled(false);
    return marker;
}

// The screen is the one the user sees now.
bool onTop(const Initialize& app, const ScreenPtr& screen)
{
    const Screens* screens = app.get<Screens>();
    // The null test comes before the screen is used, so a caller can pass the result of a weak
    // pointer's lock() directly. The current screen is matched by name, not by pointer.
    return screens && screen && screen->onStage() && screens->currentScreen == screen->name();
}

// Looks the controls up from the header bar on each call instead of storing them. The result can
// be null, and each caller here tests it before use.
TutorialControls* tutorialControls(const ScreenContainer& screen)
{
    return TutorialControls::of(screen.headerBar.get());
}

// Writes one debug line per problem found while reading an answer. It does not stop anything: the
// callers go on to show what could be read.
void debugProblems(const Initialize& app, const ScreenContainer& screen, const QStringList& problems)
{
    for (const QString& problem : problems)
        app.debug(kApplication, QStringLiteral("Screen %1: %2").arg(screen.name(), problem));
}

} // namespace

// Unlike the lists and the tutorial, a zoom screen makes no request of its own here: the screen's
// target id is itself handed over as the image.
void Contents::getZoomImage(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr node = factory ? factory->create(QStringLiteral("zoom_item")) : nullptr;
    ZoomView* page = node ? ZoomView::of(*node) : nullptr;
    // A missing factory, a node that could not be made and a node that is no ZoomView all end
    // here, so the code below can use both node and page freely.
    if (!page) {
        showWithoutBody(screen, QStringLiteral("no zoom page"));
        return;
    }
    // The page gets its screen, image and title before addChild, so it is complete by the time it
    // enters the display tree.
    page->setScreenContainer(screen);
    page->image = screen->targetViewId();
    page->title = QString(); // zoom screens show no caption
    node->setPosition(0, 0);
    // The page takes the preloader away once its image has come; no scroller follows.
    screen->contentContainer->addChild(node);
}

// Needs no request: the form is built on the spot by placeSingleView, and the last argument is
// only the reason reported if it cannot be made.
void Contents::getRegisterScreen(const ScreenPtr& screen)
{
    placeSingleView(screen, QStringLiteral("UserRegisterRow"), QStringLiteral("no registration form"));
}

// Reached through getSystemContents for the "search" call. Like the registration form it is a
// single view that needs no answer from the server.
void Contents::getSearchItemlist(const ScreenPtr& screen)
{
    placeSingleView(screen, QStringLiteral("search_row"), QStringLiteral("no search row"));
}

// Puts one factory-made row view at the container's next free position and moves that position on
// by the view's height. The class must produce a ListRow; otherwise the screen is shown without a
// body and nothing is added.
void Contents::placeSingleView(const ScreenPtr& screen, const QString& className, const QString& missing)
{
    if (!screen || !screen->contentContainer)
        return;
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr form = factory ? factory->create(className) : nullptr;
    ListRow* view = form ? ListRow::of(*form) : nullptr;
    if (!view) {
        showWithoutBody(screen, missing);
        return;
    }
    FavoriteControl::disable(screen);
    const std::shared_ptr<ContentContainer>& content = screen->contentContainer;
    // The screen, the container and the opacity are all given to the view before it is added, as
    // its first layout may need them.
    ScreenBound::bind(*form, screen);
    view->parentContainer = content;
    view->opacity = screen->presets.value(QStringLiteral("itemlist_children_background_opacity"));
    form->setY(content->nextY);
    content->addChild(form);
    // The form lays itself out when first shown: until then it has its authored height.
    content->nextY += form->height();
    // No load callback runs for these screens, so the preloader has to be taken away here.
    removePreloader();
}

// Chooses the body by the exact, case-sensitive system call: "tutorial" opens the tutorial, while
// "Tutorial" would fall through to showWithoutBody like an unknown name.
void Contents::getSystemContents(const ScreenPtr& screen, const QString& systemCall)
{
    // A system screen cannot be a favourite.
    FavoriteControl::disable(screen);
    if (systemCall == QLatin1String("favorites"))
        getFavorites(screen);
    else if (systemCall == QLatin1String("notifications"))
        getNotifications(screen);
    else if (systemCall == QLatin1String("tutorial"))
        getTutorial(screen);
    else if (systemCall == QLatin1String("search"))
        getSearchItemlist(screen);
    else
        showWithoutBody(screen, QStringLiteral("no body for the system call \"%1\"").arg(systemCall));
}

// ------------------------------------------------------------------ rows of the lists

void Contents::stackSystemRow(const ScreenPtr& screen, const NodePtr& row, const Record& record,
                              const QJsonValue& opacity, Timeline* fadeIns)
{
    // Both the container and the ListRow are used unchecked, so callers must have tested them
    // first. renderFavorites and renderNotifications do this before they name the row and set its
    // id.
    ContentContainer& content = *screen->contentContainer;
    ListRow* r = ListRow::of(*row);
    r->setScreenContainer(screen);
    r->parentContainer = screen->contentContainer;
    r->datas = record;
    r->opacity = opacity;
    row->setPosition(0, content.nextY);
    content.addChild(row);
    // Its slot: the height measured right after it was added (its template's).
    const double slot = row->height();
    // The slot is already measured at this point, so nothing the animation does to the row can
    // change the spacing. A null timeline means the row simply appears.
    if (fadeIns)
        animateIn(*fadeIns, row);
    // Starting at 0, rows of height 80 and 120 land at 0 and 80 and leave nextY at 200, which is
    // where the callers then put the end marker.
    content.nextY += slot;
}

// ------------------------------------------------------------------ favourites

FormVars Contents::favoritesVars(const ScreenContainer& screen) const
{
    // Sorts the stored favourites into two id lists by their target view; other kinds of view are
    // left out. Items 12 and 15 with the item list 3 between them give i = "12,15" and c = "3".
    QStringList items, categories;
    if (const Datas* datas = app_.get<Datas>())
        for (const auto& [key, favorite] : datas->favoritesInOrder()) {
            const Record f(favorite);
            const QString view = f.str(QStringLiteral("fav_targetView"));
            if (view == QLatin1String("item"))
                items << f.str(QStringLiteral("fav_targetViewId"));
            else if (view == QLatin1String("itemlist"))
                categories << f.str(QStringLiteral("fav_targetViewId"));
        }
    FormVars vars = contentVars(screen, QStringLiteral("services"));
    vars.push_back({QStringLiteral("task"), QStringLiteral("favorites")});
    // Both lists are sent even when one is empty, so the request has the same fields whatever the
    // user has stored.
    vars.push_back({QStringLiteral("i"), items.join(QLatin1Char(','))});
    vars.push_back({QStringLiteral("c"), categories.join(QLatin1Char(','))});
    return vars;
}

// Asks the server which stored favourites are outdated before showing them. The list itself is
// drawn from Datas, not from this answer, so the answer only decides whether a refresh has to come
// first.
void Contents::getFavorites(const ScreenPtr& screen)
{
    if (!screen)
        return;
    const Datas* datas = app_.get<Datas>();
    // With nothing stored there is nothing to check, so the request is skipped and renderFavorites
    // goes straight to the instructions.
    if (!datas || datas->favoritesInOrder().empty()) {
        renderFavorites(screen);
        return;
    }
    load(screen, favoritesVars(*screen), QStringLiteral("favoritesLoader"),
         [this](const ScreenPtr& s, const Record& answer) {
             removePreloader();
             const FavoritesCheckResponse check = FavoritesCheckResponse::from(answer);
             debugProblems(app_, *s, check.problems);
             Datas* d = app_.get<Datas>();
             Stage* stage = appStage(app_);
             // Without Datas nothing can be refreshed, and without the stage the end of a refresh
             // could not be heard. In both cases the stored favourites are shown as they are, just
             // as when none is outdated.
             if (!check.anyOutdated() || !d || !stage) {
                 renderFavorites(s);
                 return;
             }
             // The listener sits on the stage, which is not tied to this screen. A weak pointer
             // keeps it from holding a closed screen in memory, and the drawing is skipped if the
             // screen has gone.
             const std::weak_ptr<ScreenContainer> weak = s;
             stage->once(
                 Datas::FavoritesRefreshed,
                 [this, weak](Event&) {
                     if (const ScreenPtr target = weak.lock())
                         renderFavorites(target);
                 },
                 alive_);
             // Must come after the listener is registered: if the refresh finishes within this
             // call, its event would otherwise be missed and the list never drawn.
             d->refreshFavorites(check.outdatedCategories, check.outdatedItems);
         });
}

// Reads the favourites from Datas again instead of taking them as an argument, so a call made
// after a refresh shows the new values.
void Contents::renderFavorites(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    // Needed here as well as in the load callback, because an empty list gets here without any
    // request.
    removePreloader();
    const Datas* datas = app_.get<Datas>();
    const auto favorites = datas ? datas->favoritesInOrder() : std::vector<std::pair<QString, QJsonObject>>();
    ContentContainer& content = *screen->contentContainer;
    if (!favorites.empty()) {
        ViewFactory* factory = app_.get<ViewFactory>();
        // The timeline exists only if the preset asks for animation. Otherwise it is null, which
        // stackSystemRow accepts as "no fade".
        const std::shared_ptr<Timeline> fadeIns =
            screen->presets.flag(QStringLiteral("itemlist_items_use_animation")) ? app_.tweens().timeline() : nullptr;
        for (const auto& [key, favorite] : favorites) {
            const NodePtr row = factory ? factory->create(QStringLiteral("FavoriteRow")) : nullptr;
            if (!row || !ListRow::of(*row)) {
                app_.debug(kApplication, QStringLiteral("Screen %1: no favourite rows").arg(screen->name()));
                // Every row uses the same class, so one failure would repeat for the rest: the
                // loop stops after a single debug line, and the marker is still placed below.
                break;
            }
            row->setName(QStringLiteral("fav-") + key);
            ListRow::of(*row)->id = key;
            // Favourite rows get a null opacity value, whereas notification rows get the one from
            // the preset.
            stackSystemRow(screen, row, Record(favorite), QJsonValue(), fadeIns.get());
        }
        const NodePtr marker = endMarker(app_, QStringLiteral("EmptyContentHeightMarker"));
        marker->setPosition(0, content.nextY);
        content.addChild(marker);
        if (fadeIns)
            fadeIns->play();
    } else {
        // The instructions, a second later, and only while the list is still what the
        // user sees.
        const std::weak_ptr<ScreenContainer> weak = screen;
        // This call is given no owner to end it, so the lambda has to check by itself that this
        // object still exists. The expired() test must stay before onTop, which reads app_ through
        // this.
        const std::weak_ptr<int> alive = alive_;
        app_.tweens().delayedCall(kFavoritesAlertDelay, [this, weak, alive] {
            const ScreenPtr s = weak.lock();
            if (alive.expired() || !onTop(app_, s))
                return;
            if (Messages* messages = app_.get<Messages>())
                messages->showAlert(QStringLiteral("close"), kFavoritesTitle,
                                    param(app_, QStringLiteral("favorite_instructions")), false, false);
        });
    }
    // Sent for an empty list too, so the screen gets its scroller request whichever branch ran.
    screen->dispatch(Screens::CreateScroller);
}

// ------------------------------------------------------------------ notifications

FormVars Contents::notificationsVars(const ScreenContainer& screen) const
{
    FormVars vars = contentVars(screen, QStringLiteral("notifications"));
    vars.push_back({QStringLiteral("imageQuality"), screen.presets.str(QStringLiteral("itemlist_items_image_quality"))});
    vars.push_back({QStringLiteral("split"), screen.presets.str(QStringLiteral("splitTitle"))});
    return vars;
}

void Contents::getNotifications(const ScreenPtr& screen)
{
    if (!screen)
        return;
    load(screen, notificationsVars(*screen), QStringLiteral("notificationsLoader"),
         [this](const ScreenPtr& s, const Record& answer) {
             removePreloader();
             const NotificationListResponse list = NotificationListResponse::from(answer);
             debugProblems(app_, *s, list.problems);
             // Set again from the configuration with each answer, so a repeated load starts from
             // the configured row and not from where the previous one left off.
             s->nextInrow = Loose::integer(QJsonValue(param(app_, QStringLiteral("inrow_first_row"))), 0);
             s->categories = list.categories;
             s->children = list.children;
             s->inrowads = list.inrowads;
             // renderNotifications takes no answer and reads its entries from the screen, so they
             // must be stored before it is called.
             s->notifications = list.contents;
             renderNotifications(s);
         });
}

void Contents::renderNotifications(const ScreenPtr& screen)
{
    if (!screen || !screen->contentContainer)
        return;
    removePreloader();
    // An empty list ends here with the instructions alone: no rows, no end marker and no scroller
    // request.
    if (screen->notifications.isEmpty()) {
        if (Messages* messages = app_.get<Messages>())
            messages->showAlert(QStringLiteral("close"), param(app_, QStringLiteral("notifications_screen_title")),
                                param(app_, QStringLiteral("notifications_instructions")), true, false);
        return;
    }
    ContentContainer& content = *screen->contentContainer;
    ViewFactory* factory = app_.get<ViewFactory>();
    const std::shared_ptr<Timeline> fadeIns =
        screen->presets.flag(QStringLiteral("itemlist_items_use_animation")) ? app_.tweens().timeline() : nullptr;
    const QJsonValue opacity = screen->presets.value(QStringLiteral("itemlist_items_background_opacity"));
    for (int i = 0; i < screen->notifications.size(); ++i) {
        // An array entry that is not an object becomes an empty record here, so it still takes a
        // row and the numbering of the rows follows the array.
        const Record entry(screen->notifications.at(i).toObject());
        const NodePtr row = factory ? factory->create(QStringLiteral("NotificationRow")) : nullptr;
        if (!row || !ListRow::of(*row)) {
            app_.debug(kApplication, QStringLiteral("Screen %1: no notification rows").arg(screen->name()));
            break;
        }
        // The name carries the position in the list, while the entry's own id goes into the row's
        // id field.
        row->setName(QStringLiteral("notification-%1").arg(i));
        ListRow::of(*row)->id = NotificationEntry::id(entry);
        stackSystemRow(screen, row, entry, opacity, fadeIns.get());
    }
    const NodePtr marker = endMarker(app_, QStringLiteral("EmptyContentHeightMarker"));
    marker->setPosition(0, content.nextY);
    content.addChild(marker);
    if (fadeIns)
        fadeIns->play();
    screen->dispatch(Screens::CreateScroller);
}

// ------------------------------------------------------------------ tutorial

FormVars Contents::tutorialVars(const ScreenContainer& screen) const
{
    FormVars vars = contentVars(screen, QStringLiteral("tutorial"));
    vars.push_back({QStringLiteral("id"), screen.targetViewId()});
    return vars;
}

void Contents::getTutorial(const ScreenPtr& screen)
{
    if (!screen)
        return;
    // Hidden while the request runs. Both ways out show them again: renderTutorial after an
    // answer, and the failure callback below.
    if (TutorialControls* controls = tutorialControls(*screen))
        controls->hideControls();
    load(
        screen, tutorialVars(*screen), QStringLiteral("tutorialLoader") + screen->targetViewId(),
        [this](const ScreenPtr& s, const Record& answer) {
            removePreloader();
            const TutorialResponse tutorial = TutorialResponse::from(answer);
            debugProblems(app_, *s, tutorial.problems);
            // The pages stay on the screen because showTutorialPage reads them again at each page
            // change, long after this answer has gone.
            s->elements = tutorial.elements;
            renderTutorial(s);
        },
        [this](const ScreenPtr& s) {
            // No pages will come: once the preloader is closed the close control is the
            // way out where there is no back key. The preloader stays with its problem row.
            bodyFailed(s);
            if (TutorialControls* controls = tutorialControls(*s)) {
                controls->revealControls();
                // The two arguments are the close and block flags that showTutorialPage otherwise
                // takes from the page; here no page exists to supply them.
                controls->followPage(true, false);
            }
        });
}

// The screen itself must not be null, as only its container is checked. Lays the pages side by
// side, builds the pager's dots along with them, shows page 0 and, with two pages or more, asks
// for a scroller and follows it.
void Contents::renderTutorial(const ScreenPtr& screen)
{
    if (!screen->contentContainer)
        return;
    TutorialControls* controls = tutorialControls(*screen);
    if (controls)
        controls->revealControls();
    const QJsonArray pages = screen->elements.toArray();
    if (pages.isEmpty()) {
        // Its close control is the way out where there is no back key.
        app_.debug(kApplication, QStringLiteral("Tutorial %1 has no pages").arg(screen->name()));
        if (controls)
            controls->followPage(true, false);
        return;
    }

    const Stg* stg = app_.get<Stg>();
    // A missing Stg or a scale that is not positive counts as 1, so the strip never ends up with a
    // zero or negative size.
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    const double baseW = UiLayout::rowWidth(app_);
    const double stageW = stg ? stg->stageW : baseW * scale;
    const double stageH = stg ? stg->stageH : 0;
    const int count = int(pages.size());

    // The dots' strip, centred near the bottom of the stage, above the pages (it does
    // not scroll with them).
    auto strip = Node::create(QStringLiteral("tutorialPager"));
    // The rectangle is fully transparent: it gives the strip its width of 16 units per dot without
    // painting anything.
    strip->graphics().beginFill(Qt::black, 0);
    strip->graphics().drawRect(0, 0, kPagerDot * count, kPagerDot);
    strip->graphics().endFill();
    strip->setScale(scale);
    // The strip lies outside the scrolled content, so its place is worked out in stage units with
    // the scale applied. With a 640 x 960 stage, scale 2 and three dots it is 96 wide and goes to
    // x = (640 - 96) / 2 = 272, y = 960 - 96 = 864.
    strip->setPosition((stageW - kPagerDot * count * scale) / 2, stageH - 3 * kPagerDot * scale);

    ViewFactory* factory = app_.get<ViewFactory>();
    ContentContainer& content = *screen->contentContainer;
    const QString inactive = param(app_, QStringLiteral("tutorial_pager_inactive_icon"));
    const QString active = param(app_, QStringLiteral("tutorial_pager_active_icon"));
    for (int i = 0; i < count; ++i) {
        const Record page(pages.at(i).toObject());
        if (const NodePtr view = factory ? factory->create(QStringLiteral("TutorialItem")) : nullptr) {
            if (ElementView* e = ElementView::of(*view)) {
                e->setScreenContainer(screen);
                e->parentContainer = screen->contentContainer;
                e->datas = page;
                e->id = page.str(QStringLiteral("id"));
            }
            view->setName(QStringLiteral("page-%1").arg(i));
            view->setPosition(content.nextX, 0);
            content.addChild(view);
        } else {
            app_.debug(kApplication, QStringLiteral("Tutorial %1: no tutorial pages").arg(screen->name()));
        }
        // Moves on even if the page could not be made, so page i keeps its place at i widths from
        // the start and still matches its dot and the scroller's page number. With a width of 320,
        // three pages start at 0, 320 and 640 and the marker goes to 960.
        content.nextX += baseW;

        const NodePtr dot = factory ? factory->create(QStringLiteral("PagerElement")) : nullptr;
        // A missing dot leaves a gap, not a shift: the others keep the name and place that come
        // from their own index.
        if (!dot)
            continue;
        dot->setName(QStringLiteral("pagerElm%1").arg(i));
        if (PagerDot* pager = PagerDot::of(dot.get()))
            pager->setPagerImages(inactive, active);
        // Read after the images are set, and taken from the dot's real width. The dots fill the
        // strip exactly when that width is the 16 units assumed above.
        dot->setX(dot->width() * i);
        const Record aspect = page.record(QStringLiteral("aspect_params"));
        // A page can tint its own dot. With no colour, or one that cannot be read, the dot keeps
        // the look of its images.
        if (!aspect.isEmpty(QStringLiteral("element_pager_color")))
            if (const auto colour = Loose::colour(aspect.value(QStringLiteral("element_pager_color"))))
                Ui::setColor(*dot, *colour, 1);
        strip->addChild(dot);
    }
    const NodePtr marker = endMarker(app_, QStringLiteral("EmptyContentWidthMarker"));
    marker->setPosition(content.nextX, 0);
    content.addChild(marker);
    if (count > 1) {
        // The strip goes directly above the gesture container: if that is child 2, the strip
        // becomes child 3. Without a container the value is -1, and any result that is not
        // positive puts the strip on top of everything instead.
        const int above = screen->gestureContainer ? screen->childIndex(screen->gestureContainer.get()) + 1 : -1;
        if (above > 0)
            screen->addChildAt(strip, above);
        else
            screen->addChild(strip);
    }
    // Called here because no page change announces the first page. It has to follow the adding of
    // the strip, which showTutorialPage looks up by name among the screen's children.
    showTutorialPage(*screen, 0);
    if (count < 2)
        return; // one page: neither pager nor scroller

    const std::weak_ptr<ScreenContainer> weak = screen;
    const std::weak_ptr<int> alive = alive_;
    // Registered before CreateScroller is dispatched below, so the event is caught even if the
    // scroller is made during that dispatch.
    screen->once(
        Screens::ScrollerCreated,
        [this, weak, alive](Event&) {
            const ScreenPtr s = weak.lock();
            if (!s || !s->scroller)
                return;
            // The listener is kept by the scroller itself, so a shared pointer inside it would
            // make the scroller hold itself alive.
            const std::weak_ptr<ScrollController> scroller = s->scroller;
            s->scroller->addListener(
                ScrollController::PAGE_CHANGE,
                [this, weak, scroller](Event&) {
                    const ScreenPtr target = weak.lock();
                    const auto sc = scroller.lock();
                    if (target && sc)
                        showTutorialPage(*target, sc->currentPage().x());
                },
                alive);
        },
        alive_);
    // The tutorial's preset pages horizontally.
    screen->dispatch(Screens::CreateScroller);
}

// Brings the header controls and the dots in line with one page. It is called once for page 0 and
// then at each page change, and sets every dot anew instead of tracking the previous page.
void Contents::showTutorialPage(ScreenContainer& screen, int page)
{
    const QJsonArray pages = screen.elements.toArray();
    if (pages.isEmpty())
        return;
    // Keeps an index beyond either end on a real page: with three pages, -1 becomes 0 and 3
    // becomes 2. The empty case has to be ruled out first, since clamp needs an upper bound that
    // is not below the lower one.
    page = std::clamp(page, 0, int(pages.size()) - 1);
    const Record aspect = Record(pages.at(page).toObject()).record(QStringLiteral("aspect_params"));
    if (TutorialControls* controls = tutorialControls(screen))
        controls->followPage(aspect.flag(QStringLiteral("tutorial_close")), aspect.flag(QStringLiteral("tutorial_block")));
    const NodePtr strip = screen.child(QStringLiteral("tutorialPager"));
    for (int i = 0; i < int(pages.size()); ++i) {
        // The strip is on the screen only with two pages or more: a lone page's dot is
        // not shown, so it needs no state.
        const NodePtr dot = strip ? strip->child(QStringLiteral("pagerElm%1").arg(i)) : nullptr;
        // The cast of a null dot gives null, so a missing strip, a missing dot and a node without
        // two states are all passed over. On page 1 of three, the dots get the states 1, 2, 1.
        if (auto* states = dynamic_cast<TwoStateView*>(dot.get()))
            states->setState(i == page ? 2 : 1);
    }
}

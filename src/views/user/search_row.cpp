/*
 * Runs a search whose input is a web page in a native view over the row and whose results are list
 * rows below it. layout() ends by starting the web view; the page then sends its text as script
 * messages, which pass through javascriptMessageHandler(), textChanged() and search() to render(),
 * where rows are added to parentContainer after this one. state_, visible_ and covered_ decide
 * where the native view stands, and place() applies them. searches_ numbers the requests so that
 * late answers are dropped, and alive_ lets callbacks find out whether the row still exists.
 */
#include "views/user/search_row.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Contents.h"
#include "Startup/Defaults.h"
#include "Startup/Geo.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "Startup/WebPages.h"
#include "com/scrollController/ScrollController.h"
#include "display/InputEvents.h"
#include "display/ViewFactory.h"
#include "platform/WebView.h"
#include "runtime/Tween.h"
#include "views/TapFilter.h"
#include "views/elements/Buttons.h"

#include <QJsonArray>

namespace {

const QString kChannel = QStringLiteral("application");
const QString kRestartButton = QStringLiteral("restartSearchBTN");

} // namespace

search_row::search_row(Initialize& app) : app_(app) {}

search_row::~search_row() = default;

// ------------------------------------------------------------------ rules

QString search_row::decode(const QString& escaped)
{
    QString text = WebPages::unescape(escaped);
    // "%uD800" alone is no character: it would not survive the way to the server.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate with its low one behind it is one character and both stay:
        // "%uD83D%uDE00" passes unchanged. The same two in reverse order become two replacement
        // characters.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// The key is percent-encoded because it is pasted into the query text: an "&" in it would
// otherwise start a new parameter.
QUrl search_row::searchPage() const
{
    return QUrl(app_.config().DOMAIN_ROOT + QStringLiteral("index.php?option=") + AppConstants::QEL_CODENAME +
                QStringLiteral("&view=services&task=search&template=vennot&appwv=1&appkey=") +
                QString::fromLatin1(QUrl::toPercentEncoding(app_.config().APP_KEY)));
}

// Builds one of two requests from a common set of fields. The older form is a POST that ends after
// the optional id; the newer one is a GET that adds the user groups and, where allowed, the user.
// Without a screen the presets are an empty record and their fields go out with what that yields.
HttpRequest search_row::searchRequest(const QString& text) const
{
    const ScreenPtr screen = screenContainer();
    const Record presets = screen ? screen->presets : Record();
    const Defaults* d = app_.get<Defaults>();
    // The older search rows name their component as the server's older one did.
    FormVars vars = {
        {QStringLiteral("appkey"), app_.config().APP_KEY},
        {QStringLiteral("option"), olderRequest_ ? QStringLiteral("com_qel") : QString(AppConstants::QEL_CODENAME)},
        {QStringLiteral("view"), QStringLiteral("itemlist")},
        {QStringLiteral("search"), text},
    };
    // Only with a position known: before the first fix the server would measure from 0, 0.
    if (const Geo* geo = app_.get<Geo>())
        if (const QString geoOn = geo->geoOn(presets.str(QStringLiteral("geoOrderOn"))); !geoOn.isEmpty())
            vars.push_back({QStringLiteral("geoOn"), geoOn});
    vars.push_back({QStringLiteral("filter"), presets.str(QStringLiteral("itemlist_items_filter"))});
    vars.push_back({QStringLiteral("imageQuality"), presets.str(QStringLiteral("itemlist_items_image_quality"))});
    vars.push_back({QStringLiteral("split"), presets.str(QStringLiteral("splitTitle"))});
    if (screen && !screen->datas.isEmpty(QStringLiteral("targetViewId")))
        vars.push_back({QStringLiteral("id"), screen->targetViewId()});
    // The base URL ends with its slash: one before index.php.
    const QUrl address(app_.config().DOMAIN_ROOT + QStringLiteral("index.php"));
    if (olderRequest_)
        return HttpRequest::post(address, vars);
    vars.push_back({QStringLiteral("l"), d ? d->usergroups : QString()});
    // The user is named only when sendsUserId() agrees; the groups in "l" go out either way, empty
    // without Defaults.
    if (d && d->sendsUserId()) {
        vars.push_back({QStringLiteral("appinfo"), app_.helper().encrypt(d->userid)});
        vars.push_back({QStringLiteral("u"), d->userid});
    }
    return HttpRequest::get(address, vars);
}

// The native view is placed in stage pixels, so the row's own height is scaled: 50 units at a
// stageScale of 2 give 100. It starts below the screen's fixed headers and is as wide as the
// stage, not as the row.
QRectF search_row::wvViewport() const
{
    const Stg* stg = app_.get<Stg>();
    const ScreenPtr screen = screenContainer();
    const double scale = stg ? stg->stageScale : 1;
    return QRectF(0, screen ? screen->fixedHeadersH : 0, stg ? stg->stageW : 0, height() * scale);
}

// Child 0 of the content is taken to be this row and the children after it are results.
// clearResults() rests on the same order.
std::vector<NodePtr> search_row::results() const
{
    std::vector<NodePtr> rows;
    if (const NodePtr content = parentContainer.lock())
        for (int i = 1; i < content->numChildren(); ++i)
            rows.push_back(content->childAt(i));
    return rows;
}

// ------------------------------------------------------------------ layout

NodePtr search_row::restartButton() const
{
    return child(kRestartButton);
}

void search_row::layout()
{
    const ScreenPtr screen = screenContainer();
    const Record presets = screen ? screen->presets : Record();
    TapFilter::useTouchPoints(app_);
    // Measured before anything else, as layoutInput() also places the button by rowWidth_.
    padding_ = UiLayout::indent(app_);
    rowWidth_ = UiLayout::rowWidth(app_);

    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(rowWidth_);
        div->setX(rowWidth_ / 2);
        Ui::setColor(*div, Loose::colour(presets.value(QStringLiteral("contents_ui_color")), 0), 0.5);
    }
    if (const NodePtr plate = child(QStringLiteral("fullColorContainer"))) {
        plate->setWidth(rowWidth_);
        const QString key = presets.isEmpty(QStringLiteral("search_bkg_color")) ? QStringLiteral("element_background_color")
                                                                                : QStringLiteral("search_bkg_color");
        double alpha = presets.isEmpty(QStringLiteral("element_background_opacity"))
                           ? 1
                           : presets.num(QStringLiteral("element_background_opacity"), 1);
        // The search's own opacity wins over the general one: 0.5 for elements and 0.2 for the
        // search give 0.2, and with neither set the plate is opaque.
        if (!presets.isEmpty(QStringLiteral("search_bkg_opacity")))
            alpha = presets.num(QStringLiteral("search_bkg_opacity"), alpha);
        plateAlpha_ = alpha;
        Ui::setColor(*plate, Loose::colour(presets.value(key), 0xFFFFFF), alpha);
    }
    layoutInput();
}

void search_row::layoutInput()
{
    const ScreenPtr screen = screenContainer();
    if (const NodePtr button = restartButton()) {
        if (auto* rounded = dynamic_cast<CTAButtonRounded*>(button.get())) {
            const Conf* conf = app_.get<Conf>();
            rounded->LabelTFText = conf ? conf->Params.str(QStringLiteral("restart_search_text")) : QString();
            rounded->parentScreen = screen;
        }
        button->setX(rowWidth_ / 2);
        // Hidden until there is something to restart: a failed load or a view put away shows it.
        button->setVisible(false);
        // The callback holds a bare this, so it has to ask the token first: once alive_ is gone,
        // the row may be too. The other callbacks in this class follow the same pattern.
        const std::weak_ptr<int> alive = alive_;
        button->addListener(
            PointerEvents::Click,
            [this, alive](Event&) {
                if (!alive.expired())
                    showSearchWebView();
            },
            alive_);
    }

    // Native views lie above the screens: out of sight while the screen is covered or goes.
    if (Screens* screens = app_.get<Screens>()) {
        const std::weak_ptr<int> alive = alive_;
        screens->addListener(
            Screens::ScreensMoving,
            [this, alive](Event&) {
                if (!alive.expired())
                    cover();
            },
            alive_);
        // Both events lead to uncover(), which decides for itself whether this screen is the one
        // on top.
        for (const QString& settled : {Screens::ScreenEntered, Screens::ScreenLeft})
            screens->addListener(
                settled,
                [this, alive](Event&) {
                    if (!alive.expired())
                        uncover();
                },
                alive_);
    }
    if (screen && screen->headerBar)
        if (const NodePtr back = screen->headerBar->child(QStringLiteral("backBtn"))) {
            // The native view goes with the tap on the back button, without waiting for the screen
            // to leave the stage.
            const std::weak_ptr<int> alive = alive_;
            back->addListener(
                PointerEvents::Click,
                [this, alive](Event&) {
                    if (!alive.expired())
                        disposeSearchWebView();
                },
                alive_);
        }
    setUpWebView();
}

void search_row::setUpWebView()
{
    // Without a native web view the row shows its background and divider only.
    WebView* shared = app_.platform().webView.get();
    // The row works with a view obtained from another(), not with the shared one, so dropping wv_
    // later gives up only the row's own.
    wv_ = shared ? shared->another() : nullptr;
    if (!wv_)
        return;
    state_ = PageState::Loading;
    const std::weak_ptr<int> alive = alive_;
    // Listened for before initialize() is called, so the event is caught even if it comes at once.
    wv_->once(
        WebView::Initialized,
        [this, alive](Event&) {
            if (!alive.expired())
                webViewReady();
        },
        alive_);
    wv_->initialize(QString::fromLatin1(kAppUserAgent));
}

// Second step of the set-up, run once the view reports that it is initialised. The listeners are
// in place before loadUrl(), and the view stays hidden until pageLoaded() shows it.
void search_row::webViewReady()
{
    if (!wv_)
        return;
    WebViewSettings settings;
    settings.keyboardWithoutGesture = true;
    settings.scrolling = false;
    settings.zoom = false;
    wv_->create(wvViewport(), settings);
    const std::weak_ptr<int> alive = alive_;
    wv_->addListener(
        WebView::LoadComplete,
        [this, alive](Event& e) {
            if (!alive.expired())
                pageLoaded(e.field(WebView::OkField).toBool());
        },
        alive_);
    wv_->addListener(
        WebView::ScriptMessage,
        [this, alive](Event& e) {
            if (!alive.expired())
                javascriptMessageHandler(WebView::message(e));
        },
        alive_);
    wv_->setVisible(false);
    wv_->loadUrl(searchPage());
}

// ------------------------------------------------------------------ the page

void search_row::pageLoaded(bool ok)
{
    // The view may have been disposed of while the page was loading.
    if (!wv_)
        return;
    if (!ok) {
        // Not a dead end: the restart button loads the page again.
        app_.debug(kChannel, QStringLiteral("Search: the search page did not load"));
        state_ = PageState::Failed;
        wv_->setVisible(false);
        if (const NodePtr button = restartButton())
            button->setVisible(true);
        return;
    }
    // Every completed load shows it; one put away stays off the right edge.
    if (state_ != PageState::PutAway)
        state_ = PageState::Shown;
    // visible_ is only the wish to be seen; place() weighs it against covered_, so a page that
    // finishes under another screen waits for uncover().
    visible_ = true;
    place();
}

// The one place that turns the three state members into a position and a visibility, so they are
// changed first and this is called after. On a stage 1080 wide a view put away stands at x = 1081,
// just past the right edge.
void search_row::place()
{
    if (!wv_)
        return;
    const Stg* stg = app_.get<Stg>();
    wv_->setX(state_ == PageState::PutAway ? (stg ? stg->stageW : 0) + 1 : 0);
    wv_->setVisible(visible_ && !covered_);
}

void search_row::javascriptMessageHandler(const WebScriptMessage& message)
{
    if (!wv_)
        return;
    const QString root = app_.config().DOMAIN_ROOT;
    // Three conditions have to hold together: the message comes from the top frame, its origin is
    // the server's, and the address now in the view is a server page. If one fails, the message is
    // dropped and its origin, not its text, goes to the debug channel.
    if (!message.topFrame || !WebPages::serverOrigin(message.origin, root) || !WebPages::serverPage(wv_->url(), root)) {
        app_.debug(kChannel, QStringLiteral("Search: refused a message from %1: not the top frame of a server page")
                                 .arg(message.origin.isEmpty() ? QStringLiteral("null") : message.origin));
        return;
    }
    textChanged(decode(message.text));
}

// Old results go first, whatever the new text is, so a text that is too short leaves an empty
// list.
void search_row::textChanged(const QString& text)
{
    clearResults();
    if (text.size() < MinimumLength) {
        // An answer still under way belongs to a longer text: it is not shown.
        ++searches_;
        return;
    }
    // Earlier results have moved nextY down; it goes back to just below this row before new ones
    // are placed.
    if (const NodePtr content = parentContainer.lock())
        if (auto* area = dynamic_cast<ContentContainer*>(content.get()))
            area->nextY = height();
    search(text);
}

void search_row::clearResults()
{
    const NodePtr content = parentContainer.lock();
    if (!content)
        return;
    // Removes from the end and stops at one child, which leaves this row in place.
    while (content->numChildren() > 1)
        content->removeChildAt(content->numChildren() - 1);
}

void search_row::search(const QString& text)
{
    // With searches 4 and 5 under way, the answer to 4 finds searches_ at 5 and is dropped, in
    // whichever order the two arrive.
    const quint64 number = ++searches_;
    const std::weak_ptr<int> alive = alive_;
    app_.platform().http->send(searchRequest(text), [this, alive, number](const HttpResponse& r) {
        if (alive.expired() || number != searches_)
            return; // a later search has been asked for
        if (!r.ok) {
            app_.debug(kChannel, QStringLiteral("Search: no answer (%1)").arg(r.status));
            return;
        }
        render(r.body);
    });
}

// Turns an answer into rows below this one. It relies on textChanged() having cleared the list and
// reset nextY. An answer that cannot be read, has no items array or names an unknown row class is
// noted in the debug channel and adds nothing; an empty array adds nothing without a note.
void search_row::render(const QByteArray& body)
{
    const ScreenPtr screen = screenContainer();
    const NodePtr contentNode = parentContainer.lock();
    auto* content = dynamic_cast<ContentContainer*>(contentNode.get());
    if (!screen || !content)
        return;
    QString why;
    const std::optional<Record> answer = Record::parse(body, &why);
    const QJsonValue items = answer ? answer->value(QStringLiteral("items")) : QJsonValue();
    if (!items.isArray()) {
        app_.debug(kChannel, answer ? QStringLiteral("Search: the answer has no items")
                                    : QStringLiteral("Search: the answer is not JSON (%1)").arg(why));
        return;
    }
    const QJsonArray list = items.toArray();
    if (list.isEmpty())
        return;
    const Record& presets = screen->presets;
    // The row class comes from the screen's presets: an itemlist_view of "thumb" asks the factory
    // for "thumb_ItemListRow".
    const QString className = presets.str(QStringLiteral("itemlist_view")) + QStringLiteral("_ItemListRow");
    ViewFactory* factory = app_.get<ViewFactory>();
    if (!factory || !factory->knows(className)) {
        app_.debug(kChannel, QStringLiteral("Search: no row class \"%1\", the results are not shown").arg(className));
        return;
    }
    Contents* contents = app_.get<Contents>();
    const std::shared_ptr<Timeline> timeline =
        presets.flag(QStringLiteral("itemlist_items_use_animation")) && contents ? app_.tweens().timeline() : nullptr;
    const std::weak_ptr<int> alive = alive_;
    for (qsizetype k = 0; k < list.size(); ++k) {
        // The first item that is not an object ends the loop; the rows added before it stay.
        if (!list.at(k).isObject()) {
            app_.debug(kChannel, QStringLiteral("Search: result %1 is not a record, the rest are not shown").arg(k));
            break;
        }
        const NodePtr row = factory->create(className);
        ListRow* r = row ? ListRow::of(*row) : nullptr;
        if (!r)
            break;
        // Named for the steps and tests; the row takes its id from its record.
        row->setName(QStringLiteral("result-%1").arg(k));
        // Screen, opacity and record are set before addChild(), so the row has its data when it
        // joins the content.
        r->setScreenContainer(screen);
        r->opacity = presets.value(QStringLiteral("itemlist_items_background_opacity"));
        r->datas = Record(list.at(k).toObject());
        // A tap on a result puts the native view away, as it would otherwise lie over whatever
        // opens next. Without a web view there is nothing to hide.
        if (const NodePtr cta = wv_ ? row->child(QStringLiteral("CTA_button")) : nullptr)
            cta->addListener(
                PointerEvents::Click,
                [this, alive](Event&) {
                    if (!alive.expired())
                        hideSearchWebView();
                },
                alive_);
        row->setPosition(0, content->nextY);
        content->addChild(row);
        // Read after the row has joined the content and before animateIn() touches it, so that the
        // slot is not measured on an animated row. With nextY at 100 and rows 80 high, the results
        // stand at 100, 180 and 260.
        const double slot = row->height();
        if (timeline)
            contents->animateIn(*timeline, row);
        content->nextY += slot;
    }
    // An existing scroller is told to measure the longer content again; a screen without one is
    // asked to create it.
    if (screen->scroller)
        screen->scroller->setContentRect(std::nullopt, true);
    else
        screen->dispatch(Screens::CreateScroller);
    if (timeline)
        timeline->play();
}

// ------------------------------------------------------------------ put away, back, gone

void search_row::hideSearchWebView()
{
    // A failed page keeps its Failed state, because showSearchWebView() relies on it to load the
    // page again and not just show it.
    if (!wv_ || state_ == PageState::Failed)
        return;
    state_ = PageState::PutAway;
    visible_ = false;
    place();
    if (const NodePtr button = restartButton())
        button->setVisible(true);
}

// Brings the view back in one of two ways. After a failure it loads the page anew and leaves the
// showing to pageLoaded(); after being put away it only moves the view back, with its page still
// loaded.
void search_row::showSearchWebView()
{
    if (!wv_)
        return;
    if (const NodePtr button = restartButton())
        button->setVisible(false);
    if (state_ == PageState::Failed) {
        state_ = PageState::Loading;
        wv_->loadUrl(searchPage());
        return;
    }
    state_ = PageState::Shown;
    visible_ = true;
    place();
}

// Clearing wv_ is what stops the rest: the methods that use the view return early when it is null.
// A second call, say from the back button and then from the removal, changes nothing.
void search_row::disposeSearchWebView()
{
    wv_.reset();
    state_ = PageState::Disposed;
}

// Kept apart from visible_, so that uncovering restores what was there before: a view put away
// stays put away.
void search_row::cover()
{
    covered_ = true;
    place();
}

void search_row::uncover()
{
    // The events also come for other screens, so the view returns only when its own screen is on
    // top again.
    if (!covered_ || !onTop())
        return;
    covered_ = false;
    place();
}

// True only when the row's screen is on the stage, is the current one and no transition is
// running; during a slide the native view would lie over the moving screens.
bool search_row::onTop() const
{
    const Screens* screens = app_.get<Screens>();
    const ScreenPtr screen = screenContainer();
    return screens && screen && screen->onStage() && screens->current() == screen && screens->transitionsRunning() == 0;
}

void search_row::onRemovedFromStage()
{
    // Gone with its screen (the home reload, say): the native view goes too.
    disposeSearchWebView();
    ListRowView::onRemovedFromStage();
}

/*
 * Runs a script of user actions against the live app, one at a time, and ends with an exit code
 * and a reason. The script is parsed into records, and the name in a record picks a function from
 * one table. That function gets a handle to its step and may finish at once or go on through
 * scheduler callbacks. It reports back through the handle's done or fail: done schedules the next
 * step, fail ends the run. A handle counts only while its own step is the current one, so
 * callbacks must ask running() before they touch the app.
 */
#include "driver/Steps.h"

#include "Initialize.h"
#include "Startup/AlertContents.h"
#include "Startup/Contents.h"
#include "Startup/Dev.h"
#include "Startup/Messages.h"
#include "Startup/Screens.h"
#include "driver/Trace.h"
#include "com/scrollController/ScrollController.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "platform/AppState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// It is also the rest after a gesture's last touch before the step counts as done, so the app can
// react to the release first.
constexpr qint64 kTouchMs = 60;      // how long a tap's finger stays down
constexpr qint64 kFrameMs = 16;      // the pace of a swipe's moves
constexpr qint64 kPollMs = 50;       // how often a wait looks again
constexpr qint64 kDefaultTimeout = 15000;

// A coordinate the step leaves out comes back as NaN, not 0, so valid() can tell a missing x from
// a tap at the left edge.
QPointF point(const Record& step, const char* x, const char* y)
{
    return {step.num(QLatin1String(x), qQNaN()), step.num(QLatin1String(y), qQNaN())};
}

bool valid(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// `times` taps in a row (a double tap: 2), each 60 ms down and 60 ms apart.
void tapTimes(const StepsRunner::StepPtr& s, QPointF p, int times)
{
    // With times 2 the finger goes down at 0 ms, up at 60, down at 120 and up at 180, and the step
    // is done at 240. The next tap starts from inside the callback, so two taps never overlap on
    // touch id 1.
    Stage& stage = s->host().stage;
    stage.touchBegin(1, p, s->scheduler().now());
    s->scheduler().callLater(kTouchMs, [s, p, times] {
        // The step may have ended, or the runner may be gone, since the callback was scheduled.
        // host() reaches through the runner, so this test has to come first.
        if (!s->running())
            return;
        s->host().stage.touchEnd(1, p, s->scheduler().now());
        s->scheduler().callLater(kTouchMs, [s, p, times] {
            if (!s->running())
                return;
            if (times > 1)
                tapTimes(s, p, times - 1);
            else
                s->done();
        });
    });
}

void tap(const Record& step, const StepsRunner::StepPtr& s)
{
    const QPointF p = point(step, "x", "y");
    if (!valid(p))
        return s->fail(QStringLiteral("a tap needs x and y (stage pixels)"));
    // Out-of-range counts are pulled in rather than refused: 0 taps once and 9 taps five times.
    tapTimes(s, p, std::clamp(step.integer(QStringLiteral("times"), 1), 1, 5));
}

// Two fingers about (x, y), side by side, from `from` to `to` stage pixels apart.
void pinch(const Record& step, const StepsRunner::StepPtr& s)
{
    const QPointF c = point(step, "x", "y");
    const double from = step.num(QStringLiteral("from"), qQNaN()), to = step.num(QStringLiteral("to"), qQNaN());
    if (!valid(c) || !std::isfinite(from) || !std::isfinite(to) || from <= 0 || to <= 0)
        return s->fail(QStringLiteral("a pinch needs x, y and the fingers' distances from and to (stage pixels)"));
    // At least one frame long, so that moves is never 0 and the division by it below holds. The
    // default 400 ms gives 400 / 16 = 25 moves.
    const qint64 ms = std::max<qint64>(kFrameMs, qint64(step.num(QStringLiteral("ms"), 400)));
    const int moves = int(ms / kFrameMs);
    // Finger 1 is on the left and finger 2 on the right, each half the distance from the centre:
    // 200 apart about x 540 puts them at 440 and 640.
    const auto at = [c](double d, int finger) { return c + QPointF(finger == 1 ? -d / 2 : d / 2, 0); };
    Stage& stage = s->host().stage;
    stage.touchBegin(1, at(from, 1), s->scheduler().now());
    stage.touchBegin(2, at(from, 2), s->scheduler().now());
    auto n = std::make_shared<int>(0);
    // The callback has to cancel its own timer, but the handle exists only once every() has
    // returned. Both share this holder, which is filled by the assignment below.
    auto timer = std::make_shared<TimerHandle>();
    *timer = s->scheduler().every(kFrameMs, [s, from, to, moves, n, timer, at] {
        if (!s->running()) {
            timer->cancel();
            return;
        }
        ++*n;
        // From 200 to 500 in 25 moves, the fifth one has the fingers 200 + 300 * 5 / 25 = 260
        // apart. The last move lands on the full distance, and the fingers lift there in the same
        // pass.
        const double d = from + (to - from) * std::min(1.0, double(*n) / moves);
        Stage& st = s->host().stage;
        st.touchMove(1, at(d, 1), s->scheduler().now());
        st.touchMove(2, at(d, 2), s->scheduler().now());
        if (*n < moves)
            return;
        timer->cancel();
        st.touchEnd(1, at(to, 1), s->scheduler().now());
        st.touchEnd(2, at(to, 2), s->scheduler().now());
        s->scheduler().callLater(kTouchMs, [s] { s->done(); });
    });
}

// The step's "target", a named part of the screen on top ("headerBar.backBtn"), or
// with "on":"stage" of the stage (what lies above the screens: "keyboard.buttonGrid.row1._1");
// without one the step fails.
NodePtr target(const Record& step, const StepsRunner::StepPtr& s)
{
    // A null result means that the step has already failed with its reason, so callers just
    // return. An empty path counts as not found, on the stage as on a screen.
    const QString path = step.str(QStringLiteral("target"));
    if (step.str(QStringLiteral("on")) == QLatin1String("stage")) {
        const NodePtr node = path.isEmpty() ? nullptr : s->host().stage.find(path);
        if (!node)
            s->fail(QStringLiteral("the stage has no \"%1\"").arg(path));
        return node;
    }
    const Screens* screens = s->host().app.get<Screens>();
    const ScreenPtr top = screens ? screens->current() : nullptr;
    const NodePtr node = top && !path.isEmpty() ? top->find(path) : nullptr;
    if (!node)
        s->fail(QStringLiteral("the screen on top has no \"%1\"").arg(path));
    return node;
}

void swipe(const Record& step, const StepsRunner::StepPtr& s)
{
    // The explicit points are read first and replaced when there is a target, so x, y, toX and toY
    // have no effect beside one. The part is used where it stands: unlike press, nothing scrolls
    // it into view.
    QPointF from = point(step, "x", "y");
    QPointF to = point(step, "toX", "toY");
    if (step.contains(QStringLiteral("target"))) {
        // Across a named part of the screen on top, through its centre, by fractions
        // of its size (dx -0.6: a swipe to the left over 60 % of its width).
        const NodePtr node = target(step, s);
        if (!node)
            return;
        const QRectF r = node->boundsIn(nullptr);
        // Half the way lies on either side of the centre. With dx -0.6 on a part 1000 wide centred
        // at x 540, half is -300, so the finger goes from 840 to 240. A missing dx or dy means no
        // movement along that axis.
        const QPointF half(step.num(QStringLiteral("dx"), 0) * r.width() / 2,
                           step.num(QStringLiteral("dy"), 0) * r.height() / 2);
        from = r.center() - half;
        to = r.center() + half;
    }
    if (!valid(from) || !valid(to))
        return s->fail(QStringLiteral("a swipe needs x, y, toX and toY (stage pixels), or a target with dx, dy"));
    // The length is cut to whole frames: the default 300 ms makes 300 / 16 = 18 moves, which take
    // 288 ms.
    const qint64 ms = std::max<qint64>(kFrameMs, qint64(step.num(QStringLiteral("ms"), 300)));
    const int moves = int(ms / kFrameMs);
    s->host().stage.touchBegin(1, from, s->scheduler().now());
    auto n = std::make_shared<int>(0);
    auto timer = std::make_shared<TimerHandle>();
    *timer = s->scheduler().every(kFrameMs, [s, from, to, moves, n, timer] {
        if (!s->running()) {
            timer->cancel();
            return;
        }
        ++*n;
        // This reaches 1 exactly at the last move, so the finger gets to the end point before it
        // is lifted there.
        const double f = double(*n) / moves;
        const QPointF p = from + (to - from) * f;
        if (*n < moves) {
            s->host().stage.touchMove(1, p, s->scheduler().now());
            return;
        }
        timer->cancel();
        s->host().stage.touchMove(1, to, s->scheduler().now());
        s->host().stage.touchEnd(1, to, s->scheduler().now());
        s->scheduler().callLater(kTouchMs, [s] { s->done(); });
    });
}

// A part of a screen's scrolling page that lies outside the visible window is brought
// into it (centred, within the page's ends), as a finger would scroll to it.
void scrollIntoView(const ScreenPtr& screen, const NodePtr& node)
{
    if (!screen)
        return;
    // A part outside the page's content, such as a button in the header bar, doesn't move with the
    // page, so it is left where it is.
    const std::shared_ptr<ContentContainer> content = screen->contentContainer;
    const auto& scroller = screen->scroller;
    if (!content || !scroller || !content->contains(node))
        return;
    // Measured in the content's own coordinates, the same ones that the scroll position and the
    // page's area are compared in below.
    const QRectF r = node->boundsIn(content.get());
    const QPointF at = scroller->scrollPosition();
    const auto area = scroller->contentRect();
    // The visible height is divided by the content's scale to get it in content units: 1600 at a
    // scale of 0.8 shows 2000 of the page. Without a gesture container the height is 0, and the
    // test below gives up.
    const double window = (screen->gestureContainer ? screen->gestureContainer->height() : 0) / content->scaleY();
    // Both edges must be inside the window for the part to count as visible, so one that is partly
    // cut off is scrolled too. Writing !(window > 0) also turns away NaN.
    if (!area || !(window > 0) || (r.top() >= at.y() && r.bottom() <= at.y() + window))
        return;
    // With a window of 1000 on a page from 0 to 3000, a part centred at 2800 asks for 2300 and
    // gets 2000, the page's end. The inner max keeps the upper limit from falling below the lower
    // one on a page shorter than the window, which std::clamp doesn't allow; such a page stays at
    // its top.
    const double y = std::clamp(r.center().y() - window / 2, area->top(), std::max(area->top(), area->bottom() - window));
    scroller->scrollTo(QPointF(at.x(), y), false);
}

// A tap at the centre of a named part of the screen on top ("headerBar.backBtn"),
// scrolled into view first, or, with "link", on that link of a named text field.
void press(const Record& step, const StepsRunner::StepPtr& s)
{
    if (step.flag(QStringLiteral("ifShown"))) {
        // A part that this device doesn't show (a switch the device has no hardware for).
        const Screens* screens = s->host().app.get<Screens>();
        const ScreenPtr top = screens ? screens->current() : nullptr;
        if (!top || !top->find(step.str(QStringLiteral("target"))))
            return s->done();
    }
    // From here on a missing part is a failure; ifShown has already ended the step above when the
    // screen on top lacks it.
    const NodePtr node = target(step, s);
    if (!node)
        return;
    if (const Screens* screens = s->host().app.get<Screens>())
        scrollIntoView(screens->current(), node);
    // Read only after the scroll, which may have moved the part; a centre taken earlier would put
    // the tap at its old place.
    QPointF c = node->boundsIn(nullptr).center();
    if (step.contains(QStringLiteral("link"))) {
        const QString href = step.str(QStringLiteral("link"));
        const auto field = std::dynamic_pointer_cast<TextField>(node);
        // A part that is not a text field fails in the same way as a field without this link.
        const std::optional<QPointF> at = field ? field->linkPoint(href) : std::nullopt;
        if (!at)
            return s->fail(QStringLiteral("\"%1\" shows no link to \"%2\"").arg(step.str(QStringLiteral("target")), href));
        // The link's point is in the field's coordinates, while taps are given in stage pixels.
        c = field->localToGlobal(*at);
        const Stage& stage = s->host().stage;
        // Scrolling centred the whole field, so in a tall one the link may still lie outside. The
        // right and bottom edges are exclusive: on a stage 1080 wide, x 1080 is already off.
        if (c.x() < 0 || c.y() < 0 || c.x() >= stage.stageWidth() || c.y() >= stage.stageHeight())
            return s->fail(QStringLiteral("the link to \"%1\" is off the screen: swipe it into view first").arg(href));
    }
    // Handing over a tap record sends the press through the same checks, limits and timing as a
    // "tap" step.
    Record at;
    at.set(QStringLiteral("x"), c.x());
    at.set(QStringLiteral("y"), c.y());
    at.set(QStringLiteral("times"), step.value(QStringLiteral("times")));
    tap(at, s);
}

void backKey(const Record&, const StepsRunner::StepPtr& s)
{
    // iOS has no back key: its users go back with the header's back button, and so does a
    // script written for both systems.
    if (const Dev* dev = s->host().app.get<Dev>(); dev && Dev::operatingSystemName(dev->deviceOs) != QLatin1String("Android")) {
        Record target;
        target.set(QStringLiteral("target"), QStringLiteral("headerBar.backBtn"));
        return press(target, s);
    }
    // Without a Dev object the key is dispatched too, since only a known system other than Android
    // takes the header's button. The step is done whether or not anything reacts to the key.
    if (AppState* state = s->host().app.platform().appState.get())
        state->dispatch(AppState::BackKey);
    s->done();
}

void open(const Record& step, const StepsRunner::StepPtr& s)
{
    // Checks the engine and the record before anything is opened. The step is done as soon as the
    // screen has been asked for, so a script that needs it in place follows with a "wait".
    Screens* screens = s->host().app.get<Screens>();
    if (!screens)
        return s->fail(QStringLiteral("there is no screen engine to open a screen with"));
    if (!step.value(QStringLiteral("screen")).isObject())
        return s->fail(QStringLiteral("\"open\" needs a \"screen\" record (a ScreenGroup)"));
    ScreenArguments args;
    args.screen = step.record(QStringLiteral("screen"));
    args.preset_override = step.record(QStringLiteral("preset_override"));
    // A step without "elements" passes an explicit JSON false, not an undefined value.
    args.elements = step.contains(QStringLiteral("elements")) ? step.value(QStringLiteral("elements")) : QJsonValue(false);
    // "body":"register" gives the screen the registration form, which no navigation opens.
    const QString body = step.str(QStringLiteral("body"));
    if (body == QLatin1String("register"))
        args.body = ScreenArguments::Body::Register;
    else if (!body.isEmpty())
        return s->fail(QStringLiteral("\"body\" can only be \"register\""));
    // "isAlert" opens the screen as the app opens its alerts (header bar hidden).
    const QString actionVar = step.str(QStringLiteral("actionVar"));
    screens->getScreen(args, &s->host().stage, false, step.flag(QStringLiteral("recreate")), {}, actionVar);
    s->done();
}

// Waits until `met` holds, looking again every 50 ms, or fails after the timeout.
// The web view on top that shows a page: the last one made beside the app's, else the app's.
WebView* shownPage(Initialize& app)
{
    WebView* web = app.platform().webView.get();
    if (!web)
        return nullptr;
    const std::vector<WebView*> others = web->others();
    // Goes from the back of the list, so the page made last wins. A view that is visible but
    // stands at another x is passed over.
    for (auto it = others.rbegin(); it != others.rend(); ++it)
        if ((*it)->visible() && (*it)->x() == 0)
            return *it;
    return web->visible() ? web : nullptr;
}

// Ends the step itself, through done or fail, so a caller must do nothing more with the step
// afterwards.
void waitUntil(const StepsRunner::StepPtr& s, qint64 timeout, const QString& what, std::function<bool()> met)
{
    const qint64 deadline = s->scheduler().now() + timeout;
    auto timer = std::make_shared<TimerHandle>();
    const auto check = [s, deadline, what, met, timer] {
        if (!s->running()) {
            timer->cancel();
            return;
        }
        // Tested before the deadline, so a condition that holds on the last look still passes even
        // if that look comes late.
        if (met()) {
            timer->cancel();
            s->done();
        } else if (s->scheduler().now() >= deadline) {
            timer->cancel();
            s->fail(QStringLiteral("timed out waiting for ") + what);
        }
    };
    *timer = s->scheduler().every(kPollMs, check);
    // Looks at once, so a condition that already holds costs no 50 ms. It must come after the
    // timer is assigned, because this first look may already cancel it.
    check();
}

void wait(const Record& step, const StepsRunner::StepPtr& s)
{
    Initialize& app = s->host().app;
    const qint64 timeout = qint64(step.num(QStringLiteral("timeout"), kDefaultTimeout));
    // The first key found in this order decides: ms, event, screen, until. The timeout has no part
    // in a plain "ms" wait, and a negative time is taken as 0.
    if (step.contains(QStringLiteral("ms"))) {
        s->scheduler().callLater(std::max<qint64>(0, qint64(step.num(QStringLiteral("ms")))), [s] { s->done(); });
    } else if (step.contains(QStringLiteral("event"))) {
        // On the stage or the root, whichever raises it first.
        const QString name = step.str(QStringLiteral("event"));
        // The listeners only set this flag and leave the ending to waitUntil, so two sources
        // raising the event can't finish the step twice. The condition holds on to the guard along
        // with the flag.
        auto heard = std::make_shared<bool>(false);
        auto guard = std::make_shared<int>(0);
        const auto listener = [heard](Event&) { *heard = true; };
        s->host().stage.once(name, listener, guard);
        app.once(name, listener, guard);
        waitUntil(s, timeout, QStringLiteral("the event ") + name, [heard, guard] { return *heard; });
    } else if (step.contains(QStringLiteral("screen"))) {
        // The screen on top, by its name (the title before "||" is enough), standing still.
        const QString name = step.str(QStringLiteral("screen"));
        waitUntil(s, timeout, QStringLiteral("the screen ") + name, [&app, name] {
            const Screens* screens = app.get<Screens>();
            const ScreenPtr top = screens ? screens->current() : nullptr;
            // While a transition runs, the screen on top may already have the right name but still
            // be moving, and a tap at its parts would miss.
            if (!top || screens->transitionsRunning() > 0)
                return false;
            const QString shown = top->datas.str(QStringLiteral("name"));
            // A screen named "Offerte||Selvor" is matched by the full name and by "Offerte", but
            // not by "Selvor".
            return shown == name || shown.section(QStringLiteral("||"), 0, 0) == name;
        });
    } else if (step.str(QStringLiteral("until")) == QLatin1String("settled")) {
        // No screen moving and no page loading, twice in a row.
        auto calm = std::make_shared<int>(0);
        waitUntil(s, timeout, QStringLiteral("the screens to settle"), [&app, calm] {
            const Screens* screens = app.get<Screens>();
            *calm = screens && screens->settled() ? *calm + 1 : 0;
            return *calm >= 2;
        });
    } else if (step.str(QStringLiteral("until")) == QLatin1String("page")) {
        // The web view showing a page over its screen.
        waitUntil(s, timeout, QStringLiteral("a web page"), [&app] {
            const Contents* contents = app.get<Contents>();
            const Screens* screens = app.get<Screens>();
            // Either the view held by Contents or one found by shownPage will do, but the screens
            // must also have stopped moving.
            const bool shown = (contents && contents->wv && contents->wv->visible()) || shownPage(app);
            return shown && screens && screens->transitionsRunning() == 0;
        });
    } else {
        s->fail(QStringLiteral("\"wait\" needs \"ms\", \"event\", \"screen\" or \"until\": \"settled\" or \"page\""));
    }
}

// A script run in the page on top: the last web view made that shows one, else the app's.
void pageScript(const Record& step, const StepsRunner::StepPtr& s)
{
    const QString script = step.str(QStringLiteral("script"));
    if (script.isEmpty())
        return s->fail(QStringLiteral("\"page\" needs a \"script\""));
    WebView* view = shownPage(s->host().app);
    if (!view)
        return s->fail(QStringLiteral("no web page is shown"));
    // The step doesn't wait for what the script sets off; a script that depends on it needs a
    // "wait" next.
    view->evaluate(script);
    s->done();
}

void screenshot(const Record& step, const StepsRunner::StepPtr& s)
{
    const QString name = step.str(QStringLiteral("name"), QStringLiteral("step"));
    // A run without a screenshot function and a picture that couldn't be made both fail the step.
    if (!s->host().screenshot || !s->host().screenshot(name))
        return s->fail(QStringLiteral("a screenshot needs --screenshot-dir"));
    s->done();
}

void alertOption(const Record& step, const StepsRunner::StepPtr& s)
{
    Initialize& app = s->host().app;
    const Screens* screens = app.get<Screens>();
    const ScreenPtr top = screens ? screens->current() : nullptr;
    Messages* messages = app.get<Messages>();
    // An alert is a screen opened with the action "isAlert". With ifShown its absence ends the
    // step as done, but a wrong option number still fails when an alert is there.
    if (!top || top->actionVar != QLatin1String("isAlert") || !messages) {
        if (step.flag(QStringLiteral("ifShown")))
            return s->done();
        return s->fail(QStringLiteral("no alert is on top"));
    }
    // The alert is rebuilt from the data its screen was opened with, so the choice is made on the
    // same options the screen was given.
    const AlertContents alert = AlertContents::fromJson(top->datas.record(QStringLiteral("staticContents")).json());
    // Options count from 0, so option 1 is the second. A step without the field gets -1 and fails
    // the range test.
    const int option = step.integer(QStringLiteral("option"), -1);
    if (option < 0 || option >= alert.options.size())
        return s->fail(QStringLiteral("the alert has no option %1").arg(option));
    messages->chooseOption(alert, option, top->name());
    s->done();
}

// The step never ends here: the app that ran it goes, and the next one goes on after it.
void restart(const Record&, const StepsRunner::StepPtr& s)
{
    if (!s->host().restart)
        return s->fail(QStringLiteral("this run can't restart the app"));
    // Calls neither done nor fail, so this step stays the current one and no later step runs in
    // this process. The number passed on is the one start() takes in the next run.
    s->host().restart(s->number() + 1);
}

} // namespace

// One table serves three uses: parse() checks names against it, runStep() picks the function from
// it, and help() prints its texts. A new kind of step therefore needs only its function and an
// entry here.
const std::vector<StepsRunner::Kind>& StepsRunner::kinds()
{
    // Built on the first call and kept. The "page" text uses the raw-string delimiter ~ because
    // its example contains a closing parenthesis followed by a quote, which would end a plain raw
    // string early.
    static const std::vector<Kind> table = {
        {QStringLiteral("tap"), QStringLiteral(R"({"step":"tap","x":540,"y":300,"times":1}  a tap at stage pixels (times 2: a double tap))"), tap},
        {QStringLiteral("pinch"),
         QStringLiteral(R"({"step":"pinch","x":540,"y":900,"from":200,"to":500,"ms":400}  two fingers about x, y moving from one distance to another)"),
         pinch},
        {QStringLiteral("swipe"),
         QStringLiteral(R"({"step":"swipe","x":540,"y":1800,"toX":540,"toY":600,"ms":300} | {"step":"swipe","target":"gestureContainer.contentContainer.element-98","dx":-0.6,"dy":0}  a finger drawn across (a target: through its centre, by fractions of its size))"),
         swipe},
        {QStringLiteral("press"),
         QStringLiteral(R"({"step":"press","target":"headerBar.backBtn"}  a tap on a named part of the screen on top, scrolled into view first; with "link":"https://..." on that link of a text field; "on":"stage": a part of the stage, such as the keyboard's keys; "times":2 a double tap; "ifShown":true: a part the screen lacks is no failure)"),
         press},
        {QStringLiteral("back"), QStringLiteral(R"({"step":"back"}  the Android back key (on iOS, which has none, the header's back button))"), backKey},
        {QStringLiteral("open"),
         QStringLiteral(R"({"step":"open","screen":{"name":"Offerte||Selvor","targetView":"screen","targetViewId":"20"},"preset_override":{}}  a screen opened as a link opens it ("actionVar":"isAlert": as an alert; "body":"register": with the registration form))"),
         open},
        {QStringLiteral("wait"),
         QStringLiteral(R"({"step":"wait","event":"MainScreen_Entered"} | {"step":"wait","screen":"Offerte"} | {"step":"wait","until":"settled"} | {"step":"wait","until":"page"} | {"step":"wait","ms":500}; "timeout" ms (15000))"),
         wait},
        {QStringLiteral("page"),
         QStringLiteral(R"~({"step":"page","script":"typeSearch('pasta')"}  runs a script in the web page shown on top, as if the user did what it does)~"),
         pageScript},
        {QStringLiteral("screenshot"),
         QStringLiteral(R"({"step":"screenshot","name":"home"}  a PNG of the stage into --screenshot-dir)"), screenshot},
        {QStringLiteral("alert"), QStringLiteral(R"({"step":"alert","option":1,"ifShown":true}  chooses an option of the alert on top (ifShown: none is fine))"),
         alertOption},
        {QStringLiteral("restart"),
         QStringLiteral(R"({"step":"restart"}  closes the app and starts it again with the same command line and data folder, going on with the next step)"),
         restart},
    };
    return table;
}

QString StepsRunner::help()
{
    QStringList lines;
    for (const Kind& k : kinds())
        lines << QStringLiteral("  ") + k.help;
    return lines.join(QLatin1Char('\n'));
}

// ------------------------------------------------------------------ the handle

void StepsRunner::Step::done()
{
    // A second call, or one from a callback that comes too late, does nothing, because the step is
    // no longer the current one by then.
    if (running())
        runner_->stepDone(index_);
}

void StepsRunner::Step::fail(const QString& why)
{
    if (running())
        runner_->stepFailed(index_, why);
}

bool StepsRunner::Step::running() const
{
    // The alive token has to be tested first: once the runner is destroyed, runner_ points at
    // nothing usable, and the short circuit keeps the other two tests from reading it.
    return !alive_.expired() && !runner_->finished_ && runner_->current_ == index_;
}

StepsRunner::Host& StepsRunner::Step::host() const
{
    // Reads through the runner without a test, so it may be called only while running() holds, or
    // directly from the step's function as it starts.
    return runner_->host_;
}

Scheduler& StepsRunner::Step::scheduler() const
{
    return runner_->host_.app.scheduler();
}

// ------------------------------------------------------------------ the runner

StepsRunner::StepsRunner(Host host) : host_(std::move(host)) {}

StepsRunner::~StepsRunner()
{
    // Expires the token before the members are destroyed, so handles and queued callbacks that
    // outlive the runner see that it is gone.
    alive_.reset();
}

bool StepsRunner::load(const QString& path, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (!parse(f.readAll(), why)) {
        // parse() puts the line number first, so the two together read like "steps.txt:3: unknown
        // step ...".
        if (why)
            *why = path + QStringLiteral(":") + *why;
        return false;
    }
    return true;
}

bool StepsRunner::parse(const QByteArray& text, QString* why)
{
    // Fills two lists in step, so that the same index gives a step's record and its line in the
    // script. Only the step's name is checked here; its other fields are checked when it runs.
    steps_.clear();
    lines_.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QString problem;
        const std::optional<Record> step = Record::parse(line, &problem);
        const auto refuse = [&](const QString& reason) {
            if (why)
                *why = QStringLiteral("%1: %2").arg(i + 1).arg(reason);
            return false;
        };
        if (!step)
            return refuse(QStringLiteral("not a JSON record (%1)").arg(problem));
        const QString name = step->str(QStringLiteral("step"));
        const bool known = std::any_of(kinds().begin(), kinds().end(), [&](const Kind& k) { return k.name == name; });
        if (!known)
            return refuse(QStringLiteral("unknown step \"%1\"").arg(name));
        steps_.push_back(*step);
        lines_.push_back(i + 1);
    }
    return true;
}

void StepsRunner::start(int first)
{
    if (current_ >= 0 || finished_)
        return;
    // `first` counts from 1, the index from 0: 4 starts at index 3, and 0 or less starts at the
    // first step. A number past the end finishes at once with code 0, as happens after a restart
    // that was the script's last step.
    runStep(std::max(0, first - 1));
}

void StepsRunner::runStep(int index)
{
    if (index >= int(steps_.size())) {
        finish(0, {});
        return;
    }
    // Set before the step's function runs, because that function may call done() or fail() right
    // away, and both are ignored unless this index is the current one.
    current_ = index;
    const Record& step = steps_.at(std::size_t(index));
    // Traced before the step runs, so a step that fails or never ends is still in the trace. The
    // added "n" counts from 1 and replaces a field of that name in the script.
    if (Trace* trace = host_.app.get<Trace>()) {
        QJsonObject fields = step.json();
        fields.insert(QStringLiteral("n"), index + 1);
        trace->line(QStringLiteral("step"), fields);
    }
    const QString name = step.str(QStringLiteral("step"));
    auto handle = StepPtr(new Step(this, index, alive_));
    for (const Kind& k : kinds())
        if (k.name == name) {
            k.run(step, handle);
            return;
        }
}

void StepsRunner::stepDone(int index)
{
    // The next step on the next pass, so what this one started has its turn first.
    const std::weak_ptr<int> alive = alive_;
    // From here the old handle is no longer running, so a late done() or fail() of this step can't
    // advance the script twice or fail it between two steps.
    current_ = -1;
    host_.app.scheduler().callLater(0, [this, alive, index] {
        if (!alive.expired() && !finished_)
            runStep(index + 1);
    });
}

void StepsRunner::stepFailed(int index, const QString& why)
{
    // One failed step ends the whole run with code 1. The name and the reason are filled in by a
    // single arg call, so a "%1" inside either is kept as text and not taken for a place to fill.
    finish(1, QStringLiteral("step %1 (line %2, \"%3\"): %4")
                  .arg(index + 1)
                  .arg(lines_.at(std::size_t(index)))
                  .arg(steps_.at(std::size_t(index)).str(QStringLiteral("step")), why));
}

void StepsRunner::finish(int code, const QString& why)
{
    // The first end wins: a later one changes neither the code nor the reason, and onFinished is
    // called at most once.
    if (finished_)
        return;
    // Set before the callback, so step callbacks still queued find their step no longer running.
    // onFinished comes last, when the state and the trace line are complete.
    finished_ = true;
    current_ = -1;
    if (Trace* trace = host_.app.get<Trace>())
        trace->line(QStringLiteral("steps"), {{QStringLiteral("exitCode"), code}, {QStringLiteral("why"), why}});
    if (onFinished)
        onFinished(code, why);
}

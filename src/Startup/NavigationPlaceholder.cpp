/*
 * Puts a plain main screen and a single alert screen on the stage and plays the part of the
 * navigation for them. getScreen sends alerts to openAlert and builds the main screen, whose entry
 * is finished on a later scheduler turn by enterMain. There the rest of the app is told, and
 * alerts can be shown from then on. An alert page hands a tapped option to Messages::chooseOption,
 * which comes back to leave the screen; the cross leaves it without a choice. Both this object and
 * Messages touch alertActive, so it must be cleared whenever an alert goes or fails to appear.
 */
#include "Startup/NavigationPlaceholder.h"

#include "Initialize.h"
#include "Startup/App.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Effects.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "Startup/Trace.h"
#include "display/Fonts.h"
#include "display/InputEvents.h"
#include "display/Node.h"
#include "display/StyleSheet.h"
#include "display/TextField.h"

#include <QColor>

namespace {

const QString kApplication = QStringLiteral("application");
// Shared by the header, the filled button and the label text of the other buttons.
constexpr quint32 kInk = 0x093167;

// Makes a wrapped text field of fixed width whose height follows its text. Callers that centre it
// vertically must therefore set the text first and read height() after.
std::shared_ptr<TextField> label(const Fonts& fonts, const QString& name, double size, quint32 colour, bool bold,
                                 TextAlign align, double x, double y, double width)
{
    auto tf = TextField::create(fonts, name);
    TextFormat f;
    f.font = bold ? QStringLiteral("standard-bold") : QStringLiteral("standard-regular");
    f.size = size;
    f.color = colour;
    f.align = align;
    tf->setDefaultTextFormat(f);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setAutoSize(TextAutoSize::Left);
    tf->setPosition(x, y);
    tf->setWidth(width);
    // The field takes no pointer events, so a tap on a button's words counts for the button below
    // them.
    tf->setMouseEnabled(false);
    return tf;
}

} // namespace

NavigationPlaceholder::NavigationPlaceholder(Initialize& app) : app_(app) {}

NavigationPlaceholder::~NavigationPlaceholder()
{
    // The stage holds the screens as well, so dropping the pointers here would leave them showing.
    for (const auto& screen : {alertScreen_, main_})
        if (screen)
            screen->removeFromParent();
}

QString NavigationPlaceholder::currentScreen() const
{
    // The alert's name wins while one is up, since it lies over the main screen.
    return alertScreen_ ? alertName_ : mainName_;
}

void NavigationPlaceholder::getScreen(const ScreenArguments& args, bool isMain, bool, const std::shared_ptr<Node>&,
                                      const QString& actionVar)
{
    const QString view = args.screen.str(QStringLiteral("targetView"));
    // Tested before isMain, because alerts arrive with isMain false and would end in the branch
    // below.
    if (view == QLatin1String("alert")) {
        openAlert(args);
        return;
    }
    if (!isMain) {
        app_.debug(kApplication, QStringLiteral("Screens are not built yet: ") + args.screen.str(QStringLiteral("name")));
        return;
    }
    Stage* stage = appStage(app_);
    if (!stage)
        return;
    if (main_)
        main_->removeFromParent();
    main_ = Node::create(QStringLiteral("mainScreen"));
    main_->graphics().beginFill(QColor(0xF4, 0xF5, 0xF7));
    main_->graphics().drawRect(0, 0, stage->stageWidth(), stage->stageHeight());
    main_->graphics().endFill();
    stage->addChild(main_);
    // Services on the stage (overlay, preloader) stay above the screens.
    for (const QString& top : {QStringLiteral("preloaderMc"), QStringLiteral("NoConnBox")})
        if (const NodePtr n = stage->child(top))
            stage->addChild(n);
    mainName_ = args.screen.str(QStringLiteral("name"));
    // The entry waits for a later turn, so the caller of getScreen gets control back before any
    // listener runs. The object may be gone by then, which the weak reference tells.
    std::weak_ptr<int> alive = alive_;
    app_.scheduler().callLater(0, [this, alive, actionVar] {
        if (!alive.expired())
            enterMain(actionVar);
    });
}

void NavigationPlaceholder::enterMain(const QString& actionVar)
{
    Stage* stage = appStage(app_);
    // Checked again, as the stage may have gone between the request and this call.
    if (!stage || !main_)
        return;
    if (Trace* trace = app_.get<Trace>())
        trace->screen(QStringLiteral("entered"), mainName_, QStringLiteral("screen"));
    std::weak_ptr<int> alive = alive_;
    stage->dispatch(Initialize::MAIN_SCREEN_ENTERED);
    // A listener of the event may have torn the app down; no member may be touched after that.
    if (alive.expired())
        return;
    // Set after the event's listeners and before the calls below, which may want to open alerts.
    mainLoaded_ = true;
    if (App* application = app_.get<App>())
        application->onMainScreenEntered(actionVar);
    if (Conn* conn = app_.get<Conn>())
        conn->updateNoConnContents();
    if (Messages* messages = app_.get<Messages>())
        messages->checkAppVersion();
}

void NavigationPlaceholder::openAlert(const ScreenArguments& args)
{
    Stage* stage = appStage(app_);
    const AlertContents alert = AlertContents::fromJson(args.screen.record(QStringLiteral("staticContents")).json());
    // Both are required by buildAlertScreen, which uses the stage without a check of its own.
    if (!stage || !app_.get<Fonts>()) {
        // Not shown: the alert must not count as up.
        if (Messages* messages = app_.get<Messages>())
            messages->alertActive = false;
        return;
    }
    // One alert screen at most; a former one is taken off before its pointer is replaced.
    if (alertScreen_)
        alertScreen_->removeFromParent();
    alertScreen_ = buildAlertScreen(alert);
    alertName_ = args.screen.str(QStringLiteral("name"));
    stage->addChild(alertScreen_);
    // The connection box goes back over the alert. The preloader is not raised here, so a new
    // alert covers it.
    if (const NodePtr overlay = stage->child(QStringLiteral("NoConnBox")))
        stage->addChild(overlay);
    if (Trace* trace = app_.get<Trace>())
        trace->screen(QStringLiteral("entered"), alertName_, QStringLiteral("alert"));
}

std::shared_ptr<Node> NavigationPlaceholder::buildAlertScreen(const AlertContents& alert)
{
    const Fonts& fonts = app_.need<Fonts>();
    const Stg* stg = app_.get<Stg>();
    Stage* stage = appStage(app_);
    const double w = stage->stageWidth(), h = stage->stageHeight();
    // A missing or zero scale counts as 1, which also keeps the division below defined.
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    // Width in unscaled units: a stage of 1080 at scale 3 gives 360. The content container
    // multiplies it back, so its children are laid out in these units while the white cover uses
    // stage units.
    const double baseW = w / scale;

    auto screen = Node::create(QStringLiteral("alertScreen"));
    screen->graphics().beginFill(QColor(Qt::white));
    screen->graphics().drawRect(0, 0, w, h); // takes every touch on the screens below
    screen->graphics().endFill();
    auto content = Node::create(QStringLiteral("contentContainer"));
    content->setScale(scale);
    screen->addChild(content);

    const double headerH = 56;
    auto header = Node::create(QStringLiteral("header"));
    header->graphics().beginFill(QColor::fromRgb(kInk));
    header->graphics().drawRect(0, 0, baseW, headerH);
    header->graphics().endFill();
    content->addChild(header);
    // Kept 48 clear on both sides, so on a base width of 360 the title wraps at 264.
    auto title = label(fonts, QStringLiteral("titleTF"), 20, 0xFFFFFF, true, TextAlign::Center, 48, 0, baseW - 96);
    title->setText(alert.title);
    title->setY((headerH - title->height()) / 2);
    content->addChild(title);

    std::weak_ptr<int> alive = alive_;
    if (alert.cancelable) {
        auto close = Node::create(QStringLiteral("closeBtn"));
        // Drawn with alpha 0: the square, as high as the header, gives the cross a larger area to
        // tap without being seen.
        close->graphics().beginFill(QColor::fromRgb(kInk), 0);
        close->graphics().drawRect(0, 0, headerH, headerH);
        close->graphics().endFill();
        auto cross = label(fonts, QStringLiteral("crossTF"), 28, 0xFFFFFF, false, TextAlign::Center, 0, 0, headerH);
        cross->setText(QStringLiteral("×"));
        cross->setY((headerH - cross->height()) / 2);
        close->addChild(cross);
        close->setX(baseW - headerH);
        close->addListener(PointerEvents::Click, [this, alive](Event&) {
            // Leaves without choosing an option, so the opener of the alert gets no answer.
            if (!alive.expired())
                exitCurrentScreen();
        });
        content->addChild(close);
    }

    const double margin = 20;
    auto message = label(fonts, QStringLiteral("messageTF"), 16, 0x333333, false, TextAlign::Left, margin,
                         headerH + margin, baseW - 2 * margin);
    if (const Conf* conf = app_.get<Conf>(); conf && !conf->mainStyleSheet.isEmpty())
        message->setStyleSheet(std::make_shared<StyleSheet>(StyleSheet::parse(conf->mainStyleSheet)));
    message->setHtmlText(alert.message);
    content->addChild(message);

    // Buttons follow the real height of the message. The message starts at 56 + 20 = 76; with a
    // height of 100 the first button lies at 76 + 100 + 40 = 216 and the next at 276, 48 + 12
    // further down.
    double y = message->y() + message->height() + 2 * margin;
    for (int i = 0; i < alert.options.size(); ++i) {
        const double buttonH = 48;
        auto button = Node::create(QStringLiteral("option%1").arg(i));
        // Option 1 is the filled one with white text. The order on the page is by index from the
        // top, unlike the system dialog, which puts option 1 first.
        const bool main = i == 1;
        button->graphics().beginFill(main ? QColor::fromRgb(kInk) : QColor(0xE6, 0xEA, 0xF0));
        button->graphics().drawRoundRect(0, 0, baseW - 2 * margin, buttonH, 12);
        button->graphics().endFill();
        auto text = label(fonts, QStringLiteral("labelTF"), 16, main ? 0xFFFFFF : kInk, true, TextAlign::Center, 0, 0,
                          baseW - 2 * margin);
        text->setText(alert.options.at(i).label);
        text->setY((buttonH - text->height()) / 2);
        button->addChild(text);
        button->setPosition(margin, y);
        y += buttonH + 12;
        // The listener keeps its own copy of the alert, as the one passed in does not outlive
        // openAlert.
        button->addListener(PointerEvents::Click, [this, alive, alert, i](Event&) {
            if (alive.expired())
                return;
            // Tap feedback comes before the choice, which may close this screen or end the app.
            if (Effects* effects = app_.get<Effects>()) {
                effects->playSound(QStringLiteral("Tap"));
                effects->playVibration(QStringLiteral("Tap"));
            }
            if (Messages* messages = app_.get<Messages>())
                messages->chooseOption(alert, i);
        });
        content->addChild(button);
    }
    return screen;
}

void NavigationPlaceholder::exitCurrentScreen()
{
    // With no alert up this does nothing; the main screen is never left this way, and a second
    // call is harmless.
    if (!alertScreen_)
        return;
    // The local pointer keeps the screen alive until the end of this function, even when a tap
    // inside it led here. The member is emptied first, so currentScreen already names the main
    // screen while the alert is being removed.
    const NodePtr leaving = alertScreen_;
    alertScreen_.reset();
    leaving->removeFromParent();
    // alertName_ is not cleared with the screen, so the trace can still name what was left.
    if (Trace* trace = app_.get<Trace>())
        trace->screen(QStringLiteral("left"), alertName_, QStringLiteral("alert"));
    // Leaving a screen clears the alert flag, as the navigation stack does.
    if (Messages* messages = app_.get<Messages>())
        messages->alertActive = false;
}

void NavigationPlaceholder::backToMain(bool, bool)
{
    // An alert is the one thing that can lie over the main screen here, so leaving it is enough
    // and both flags go unused.
    exitCurrentScreen();
}

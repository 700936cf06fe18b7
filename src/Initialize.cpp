#include "Initialize.h"

#include "Startup/App.h"
#include "Startup/AppNotifications.h"
#include "Startup/Conf.h"
#include "Startup/Conn.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Sharing.h"
#include "Startup/Geo.h"
#include "Startup/Loaders.h"
#include "Startup/Messages.h"
#include "Startup/NavigationPort.h"
#include "Startup/Permissions.h"
#include "Startup/ScreenNavigation.h"
#include "Startup/Scan.h"
#include "Startup/Stats.h"
#include "Startup/Stg.h"
#include "driver/Trace.h"
#include "Startup/Ui.h"
#include "display/Fonts.h"
#include "display/Stage.h"
#include "display/Templates.h"
#include "display/ViewFactory.h"
#include "views/CoreViews.h"
#include "views/itemlists/ItemlistViews.h"
#include "views/MessagesViews.h"
#include "views/elements/ElementViews.h"
#include "views/elements/SlideshowViews.h"
#include "views/headerbars/HeaderBarViews.h"
#include "views/items/ItemViews.h"
#include "views/pointsofsale/PointsOfSaleViews.h"
#include "views/recipes/RecipeViews.h"
#include "views/user/UserViews.h"

#include <QDebug>

#include <cmath>

Initialize::Initialize(Platform platform, Scheduler& scheduler, AppConfig config)
    : platform_(std::move(platform)),
      scheduler_(scheduler),
      config_(std::move(config)),
      tweens_(std::make_unique<Tweens>(scheduler_)),
      helper_(std::make_unique<Helper>(config_, this))
{
}

Initialize::~Initialize()
{
    alive_.reset();
    confRetry_.cancel();
    fadeDone_.cancel();
    if (Stage* stage = get<Stage>()) {
        for (ListenerId id : stageListeners_)
            stage->removeListener(id);
        if (view_)
            view_->removeFromParent();
    }
    // Services go in the reverse order of their creation: later ones use earlier ones.
    while (!services_.empty())
        services_.pop_back();
}

void Initialize::debug(const QString& channel, const QString& text) const
{
    const QString safe = redaction().apply(text);
    qDebug().noquote() << "[" + channel + "]" << safe;
    if (debugHook_)
        debugHook_(channel, safe);
}

Redaction Initialize::redaction() const
{
    Redaction r;
    r.add(config_.APP_KEY);
    if (const Dev* dev = get<Dev>()) {
        r.add(dev->deviceId);
        r.add(dev->playerId);
        r.add(dev->pushToken);
    }
    if (const Defaults* d = get<Defaults>()) {
        r.add(d->password);
        r.add(d->webtoken);
        r.add(d->email);
        r.add(d->userbarcode);
        // "0" and "null" stand for no user.
        if (d->userid != QLatin1String("0") && d->userid != QLatin1String("null"))
            r.addWord(d->userid);
    }
    return r;
}

NodePtr Initialize::backgroundClip() const
{
    return background_ && background_->parent() ? background_ : nullptr;
}

NodePtr Initialize::foregroundClip() const
{
    return foreground_ && foreground_->parent() ? foreground_ : nullptr;
}

NodePtr Initialize::splashSpinner() const
{
    return spinner_ && spinner_->parent() ? spinner_ : nullptr;
}

// The fonts, templates and view factory every view is made with, and the image and
// tint services; a test may have registered its own.
void Initialize::setUpViewServices()
{
    const auto report = [this](const QString& message) { debug(QStringLiteral("application"), message); };
    if (!get<Fonts>()) {
        Fonts& fonts = adopt<Fonts>(std::make_shared<Fonts>(report));
        fonts.registerWhenUsed();
        // The family of the first texts (the overlay, the preloader) is read while
        // the start goes on.
        fonts.prepareInBackground(Fonts::fallbackFace());
    }
    if (!get<TemplateRegistry>()) {
        // Each packaged template is read when a view first needs it.
        adopt<TemplateRegistry>(std::make_shared<TemplateRegistry>()).indexFolder(QStringLiteral(":/assets/templates"), report);
    }
    if (!get<ViewFactory>())
    {
        auto& factory = adopt<ViewFactory>(std::make_shared<ViewFactory>(need<Fonts>(), need<TemplateRegistry>(), report));
        registerCoreViews(factory);
        registerMessagesViews(factory, *this);
        registerElementViews(factory, *this);
        registerSlideshowViews(factory, *this);
        HeaderBars::registerViews(factory, *this);
        registerItemlistViews(factory, *this);
        registerItemViews(factory, *this);
        registerPointsOfSaleViews(factory, *this);
        registerRecipeViews(factory, *this);
        registerUserViews(factory, *this);
    }
    if (!get<Loaders>())
        create<Loaders>();
    if (!get<Ui>())
        create<Ui>();
    if (!get<Effects>())
        create<Effects>();
    if (!get<Sharing>())
        create<Sharing>();
}

// ------------------------------------------------------------------ the chain

void Initialize::start()
{
    if (started_)
        return;
    started_ = true;
    Stage* stage = get<Stage>();
    if (!stage) {
        debug(QStringLiteral("application"), QStringLiteral("start-up: no stage to start on"));
        return;
    }
    setUpViewServices();
    installScreenEngine(*this);
    // The root view stays at the bottom of the display tree for the whole run.
    view_ = Node::create(QStringLiteral("Initialize"));
    stage->addChildAt(view_, 0);
    startStage();
}

void Initialize::startStage()
{
    once(Stg::LOADED, [this](Event&) { startDevice(); });
    create<Stg>().init();
}

void Initialize::startDevice()
{
    once(Dev::LOADED, [this](Event&) { onDeviceLoaded(); });
    create<Dev>().init();
}

void Initialize::onDeviceLoaded()
{
    showSplash();
    startDefaults();
}

void Initialize::startDefaults()
{
    once(Defaults::INIT_COMPLETED, [this](Event&) { startConnection(); });
    create<Defaults>().init();
}

void Initialize::startConnection()
{
    once(Conn::INIT_COMPLETED, [this](Event&) { waitForNetwork(); });
    create<Conn>().init();
}

// Conn checks now and, while the network is away, again every 3 s behind its
// overlay; the configuration starts once, on the first check that succeeds.
void Initialize::waitForNetwork()
{
    need<Conn>().waitForNetwork([this] { startConfiguration(); }, alive_);
}

void Initialize::startConfiguration()
{
    once(Conf::INIT_COMPLETED, [this](Event&) {
        removeListener(confProblemListener_);
        confProblemListener_ = 0;
        confRetry_.cancel();
        if (Conn* conn = get<Conn>())
            conn->hideOverlay();
        startAnalytics();
    });
    confProblemListener_ = addListener(Conf::INIT_PROBLEM, [this](Event&) { onConfigurationProblem(); });
    create<Conf>().init();
}

// A failed load shows the no-connection overlay and is tried again every 3 s; the
// overlay goes when a load succeeds.
void Initialize::onConfigurationProblem()
{
    if (Conn* conn = get<Conn>())
        conn->showOverlay();
    confRetry_.cancel();
    const std::weak_ptr<int> alive = alive_;
    confRetry_ = scheduler_.callLater(AppConstants::START_RETRY_MS, [this, alive] {
        if (alive.expired())
            return;
        if (Conf* conf = get<Conf>())
            conf->init();
    });
}

void Initialize::startAnalytics()
{
    once(FIREBASE_INIT_COMPLETED, [this](Event&) { startServices(); });
    if (platform_.analytics) {
        // Collection stays off until the user has given consent.
        platform_.analytics->setCollectionEnabled(false);
        if (platform_.analytics->initialiseBackEnd() == Analytics::BackEnd::Failed)
            debug(QStringLiteral("application"), QStringLiteral("analytics: the back end did not start"));
        if (!get<Stats>())
            create<Stats>();
    }
    dispatch(FIREBASE_INIT_COMPLETED);
}

void Initialize::startServices()
{
    // Their creation does their set-up; none of them is on the display tree.
    create<Permissions>();
    create<Geo>();
    create<Scan>();
    fadeSplash();
}

void Initialize::startMessages()
{
    once(Messages::INIT_COMPLETED, [this](Event&) { startApp(); });
    create<Messages>().init();
}

// The application service sends the user check as it is created; the listener is on
// the stage before the check goes out.
void Initialize::startApp()
{
    Stage* stage = get<Stage>();
    if (!stage)
        return;
    stageListeners_.push_back(stage->once(App::UserChecked, [this](Event&) { onUserChecked(); }, alive_));
    if (!get<Datas>())
        create<Datas>();
    create<App>();
}

void Initialize::onUserChecked()
{
    // The user check came before the push service existed: the groups go now, once
    // (kept until the service can take tags).
    auto& notifications = create<AppNotifications>();
    notifications.init();
    if (const Defaults* defaults = get<Defaults>(); defaults && !defaults->usergroups.isEmpty())
        notifications.sendTag(QStringLiteral("usergroups"), defaults->usergroups);
    if (Stage* stage = get<Stage>())
        stageListeners_.push_back(stage->once(MAIN_SCREEN_ENTERED, [this](Event&) { onMainScreenEntered(); }, alive_));
    requestHomeScreen();
}

void Initialize::requestHomeScreen()
{
    NavigationPort* nav = &installScreenEngine(*this);
    const Conf* conf = get<Conf>();
    Record screen;
    screen.set(QStringLiteral("name"), conf ? conf->HomeScreenParams.value(QStringLiteral("name")) : QJsonValue(""));
    screen.set(QStringLiteral("screenTitle"), QStringLiteral("Home"));
    screen.set(QStringLiteral("preset"), conf ? conf->HomeScreenParams.value(QStringLiteral("preset")) : QJsonValue(""));
    screen.set(QStringLiteral("targetView"), QStringLiteral("screen"));
    screen.set(QStringLiteral("task"), QStringLiteral("home"));
    ScreenArguments args;
    args.screen = screen;
    nav->getScreen(args, true);
}

void Initialize::onMainScreenEntered()
{
    removeSplashLayers();
}

// ------------------------------------------------------------------ the splash

void Initialize::showSplash()
{
    const Stg& stg = need<Stg>();
    const double w = stg.stageW, h = stg.stageH;
    Loaders& loaders = need<Loaders>();

    background_ = Node::create(QStringLiteral("backgroundClip"));
    background_->graphics().beginFill(Qt::black, 0);
    background_->graphics().drawRect(0, 0, w, h);
    view_->addChild(background_);
    loaders.loadImage(SPLASH_BACKGROUND, 0, background_, w, h, QStringLiteral("background"),
                      QStringLiteral("proportionalOutside"));

    foreground_ = Node::create(QStringLiteral("foregroundClip"));
    foreground_->graphics().beginFill(Qt::black, 0);
    foreground_->graphics().drawRect(0, 0, w, h / 2);
    foreground_->setPosition(0, std::floor(h / 4));
    view_->addChild(foreground_);
    loaders.loadImage(SPLASH_FOREGROUND, 1.0, foreground_, w, h / 2, QStringLiteral("foreground"),
                      QStringLiteral("proportionalInside"));

    spinner_ = need<ViewFactory>().create(QStringLiteral("SplashPreloader"));
    if (!spinner_) {
        debug(QStringLiteral("application"), QStringLiteral("splash: no spinner template"));
        return;
    }
    spinner_->setName(QStringLiteral("sp"));
    spinner_->setWidth(w / 8);
    spinner_->setHeight(w / 8);
    spinner_->setPosition(w, h);
    Ui::setColor(*spinner_, AppConstants::SPLASH_PRELOADER_COLOR);
    view_->addChild(spinner_);
}

void Initialize::fadeSplash()
{
    const double w = need<Stg>().stageW;
    auto timeline = tweens_->timeline();
    const std::weak_ptr<int> alive = alive_;
    double seconds = 0;
    if (spinner_) {
        seconds += 1.0;
        TweenVars vars;
        vars.to = {{QStringLiteral("alpha"), 0.0}, {QStringLiteral("x"), 2 * w}};
        vars.easeNamed(QStringLiteral("Back.easeIn"));
        vars.onComplete = [sp = std::weak_ptr<Node>(spinner_)] {
            if (const auto n = sp.lock())
                n->removeFromParent();
        };
        timeline->append(spinner_, 1.0, vars);
    }
    if (foreground_) {
        seconds += 1.0;
        TweenVars vars;
        vars.to = {{QStringLiteral("alpha"), 0.0}};
        vars.easeNamed(QStringLiteral("Back.easeIn"));
        vars.onComplete = [fg = std::weak_ptr<Node>(foreground_)] {
            if (const auto n = fg.lock())
                n->removeFromParent();
        };
        timeline->append(foreground_, 1.0, vars);
    }
    timeline->play();
    // The chain goes on when the timeline has run its time, to the millisecond: its
    // own completion waits for the frame after, up to a frame later.
    fadeDone_ = scheduler_.callLater(qint64(std::lround(seconds * 1000)), [this, alive] {
        if (!alive.expired())
            startMessages();
    });
}

void Initialize::removeSplashLayers()
{
    for (NodePtr* layer : {&background_, &foreground_, &spinner_}) {
        if (*layer && (*layer)->parent() == view_.get())
            view_->removeChild(*layer);
        // Gone with its pictures: the background alone is a screen and more of pixels.
        layer->reset();
    }
}

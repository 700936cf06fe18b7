#include "views/headerbars/HeaderBarActions.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/NavigationPort.h"

NavigationPort* NavigationHeaderBarActions::port() const
{
    NavigationPort* nav = app_.get<NavigationPort>();
    if (!nav)
        app_.debug(QStringLiteral("application"), QStringLiteral("header bar: no navigation"));
    return nav;
}

void NavigationHeaderBarActions::screenExit(const std::shared_ptr<Node>&)
{
    if (NavigationPort* nav = port())
        nav->exitCurrentScreen();
}

void NavigationHeaderBarActions::backToMain()
{
    if (NavigationPort* nav = port())
        nav->backToMain(false, false);
}

void NavigationHeaderBarActions::getScreen(const ScreenArguments& args, const std::shared_ptr<Node>& caller)
{
    if (NavigationPort* nav = port())
        nav->getScreen(args, false, false, caller);
}

ScreenArguments NavigationHeaderBarActions::systemScreenArguments(const Record& params, const QString& call)
{
    ScreenArguments args;
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("system"));
    args.screen.set(QStringLiteral("systemCall"), call);
    args.screen.set(QStringLiteral("name"), params.str(call + QStringLiteral("_screen_title")));
    args.screen.set(QStringLiteral("preset"), params.str(call + QStringLiteral("_preset")));
    args.preset_override.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
    if (call != QLatin1String("search") && call != QLatin1String("exit"))
        args.preset_override.set(QStringLiteral("headerbar_icon"), params.str(call + QStringLiteral("_system_icon")));
    const auto ordinary = [&](const QString& id) {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("screen"));
        args.screen.set(QStringLiteral("systemCall"), QString());
        args.screen.set(QStringLiteral("targetViewId"), id);
    };
    if (call == QLatin1String("user") && params.flag(QStringLiteral("users_enabled")))
        ordinary(params.str(QStringLiteral("user_screen")));
    else if (call == QLatin1String("settings"))
        ordinary(params.str(QStringLiteral("mainpage_settings_screen")));
    args.elements = QJsonObject();
    return args;
}

void NavigationHeaderBarActions::getSystemScreen(const std::shared_ptr<Node>& caller, const QString& systemCall)
{
    const Conf* conf = app_.get<Conf>();
    if (NavigationPort* nav = port())
        nav->getScreen(systemScreenArguments(conf ? conf->Params : Record(), systemCall), false, false, caller);
}

void NavigationHeaderBarActions::startScan() { getSystemScreen({}, QStringLiteral("scanner")); }

void NavigationHeaderBarActions::getWebView(const std::shared_ptr<Node>&, const QString& url)
{
    app_.debug(QStringLiteral("webview"), QStringLiteral("no web view to load the back link ") + url);
}

#pragma once

#include "support/QtPrinters.h"
#include "support/ScreenApp.h"

#include "Startup/Effects.h"
#include "display/TextField.h"
#include "views/user/KeyboardHost.h"
#include "views/user/UserRegisterRow.h"
#include "views/user/UserViews.h"
#include "views/user/keyboard.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>


// A ScreenApp with the user views and the parameters and texts they read, which opens the
// registration screen ("Registrazione", preset "8"). The stage's
// "softKeyPressed" data are kept in `typed`, the debug messages in `debugs`.
struct UserApp {
    static FakePlatformOptions device(const char* name) { return ScreenApp::device(name); }

    explicit UserApp(const FakePlatformOptions& options = {}) : t(options)
    {
        t.app->create<Effects>();
        registerUserViews(*t.factory, *t.app);
        t.params(R"({"tap_time": "250", "double_tap_time": "300", "default_indent": "10",
                     "content_animation_time": "0.3", "terms_preset": "8", "terms_ktwo_id": "31",
                     "android_keyboard_image_p": "images/keyboard/android_p.png",
                     "android_keyboard_image_t": "images/keyboard/android_t.png",
                     "ios_keyboard_image_p": "images/keyboard/ios_p.png",
                     "ios_keyboard_image_t": "images/keyboard/ios_t.png",
                     "user_registration_instructions": "<p>Leggi le <a href='https://www.selvor.example/termini'>condizioni</a></p>"})");
        t.conf->Presets.set(QStringLiteral("8"), ScreenApp::json(R"({"id": "8", "name": "user",
            "headerbar_type": "default", "background_color": "#F4F5F7", "recreate_screen": "1",
            "bodytext_color": "#1B1B1B", "base_color": "#093167", "secondary_color": "#5B6577",
            "ui_color": "#1F6FD1", "itemlist_children_background_opacity": "0.1"})"));
        t.conf->Language = Record(ScreenApp::json(R"({"USERNAME_TEXTFIELD_HINT": "E-mail",
            "USERNAME_TEXTFIELD_HINT_CONFIRM": "Conferma e-mail", "PASSWORD_TEXTFIELD_HINT": "Password",
            "PASSWORD_TEXTFIELD_HINT_CONFIRM": "Conferma password",
            "REGISTRATION_ACCEPT_TERMS": "Accetto i termini", "USER_REGISTER": "Registrati"})"));
        t.conf->mainStyleSheet = QStringLiteral("body{color:#000000;font-size:14px} h1{color:#111111;font-size:22px} "
                                                "a{color:#0000ff}");
        t.app->setDebugHook([this](const QString&, const QString& text) { debugs << text; });
        t.stage->addListener(keyboard::SoftKeyPressed,
                             [this](Event& e) { typed << e.field(QStringLiteral("data")).toString(); });
    }

    // The registration screen as the steps open it: its body the form, laid out.
    std::shared_ptr<UserRegisterRow> form()
    {
        ScreenArguments args = ScreenApp::target("Registrazione", "register", {}, "8");
        args.body = ScreenArguments::Body::Register;
        t.open(args);
        t.settle();
        const ScreenPtr screen = t.screens->current();
        return screen ? std::dynamic_pointer_cast<UserRegisterRow>(
                            screen->contentContainer->child(QStringLiteral("UserRegisterRow")))
                      : nullptr;
    }

    // The keyboard as a host shows it, at the bottom of the stage, laid out.
    std::shared_ptr<keyboard> keys()
    {
        auto kb = t.factory->createAs<keyboard>(QStringLiteral("keyboard"));
        kb->setY(t.stg->stageH - kb->heightPx());
        t.stage->addChild(kb);
        t.settle(100);
        return kb;
    }

    // A press on a key area ("row1._3") or on the area above, through the stage.
    void press(const std::shared_ptr<keyboard>& kb, const QString& area, qint64 downMs = 40)
    {
        const NodePtr n = area == QLatin1String("focusOutMC") ? kb->child(area) : kb->find("buttonGrid." + area);
        ASSERT_TRUE(n) << area.toStdString();
        const QPointF p = n->boundsIn(nullptr).center();
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.clock.advance(downMs);
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }

    ScreenApp t;
    QStringList typed;
    QStringList debugs;
};

/*
 * Lays out a registration form once, then keeps its look and its button in step with what the user
 * does. layout reads the colours and the opacity first, because the fields, switch and button are
 * painted from them. Text arrives by two routes, keys from the stage through typed and the field's
 * own change event; both end in compare, which tints the confirmation's background, and in
 * checkRegistrationEnabled, which arms or disarms the button. The switch reaches that same check
 * through changeSwitchState and checkSwitch.
 */
#include "views/user/UserRegisterRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "runtime/Tween.h"
#include "views/TapFilter.h"
#include "views/user/KeyboardHost.h"
#include "views/user/keyboard.h"

#include <cmath>

namespace {

const QString kApplication = QStringLiteral("application");

// The knob's places in the switch's own units.
constexpr double kKnobOn = 24;
constexpr double kKnobOff = 8;
constexpr quint32 kMismatch = 0xFF0000;

TextStyle colourOnly(quint32 colour)
{
    TextStyle s;
    s.color = colour;
    return s;
}

} // namespace

UserRegisterRow::UserRegisterRow(Initialize& app) : Node(QStringLiteral("UserRegisterRow")), app_(app)
{
    // Field, hint key, background, divider, partner, where the pair's match shows, first of its pair.
    const auto add = [this](const char* name, const char* hint, const char* prefix, const char* partner,
                            const char* matchOn, bool first) {
        Field f;
        f.name = QLatin1String(name);
        f.hint = QLatin1String(hint);
        f.background = QLatin1String(prefix) + QStringLiteral("_fullColorContainer");
        f.divider = QLatin1String(prefix) + QStringLiteral("_rowDiv");
        f.partner = QLatin1String(partner);
        // Both fields of a pair name the confirmation's background here,
        // "un_conf_fullColorContainer" for the user names, so the result shows in one place
        // whichever field changed.
        f.matchOn = QLatin1String(matchOn) + QStringLiteral("_fullColorContainer");
        f.first = first;
        fields_.push_back(std::move(f));
    };
    add("UsernameTF", "USERNAME_TEXTFIELD_HINT", "un", "UsernameConfTF", "un_conf", true);
    add("UsernameConfTF", "USERNAME_TEXTFIELD_HINT_CONFIRM", "un_conf", "UsernameTF", "un_conf", false);
    add("PasswordTF", "PASSWORD_TEXTFIELD_HINT", "pw", "PasswordConfTF", "pw_conf", true);
    add("PasswordConfTF", "PASSWORD_TEXTFIELD_HINT_CONFIRM", "pw_conf", "PasswordTF", "pw_conf", false);
}

UserRegisterRow::~UserRegisterRow() = default;

NodePtr UserRegisterRow::part(const QString& name) const { return child(name); }

// The pointer leads into fields_, which is filled in the constructor and not resized afterwards,
// so it stays valid for the form's life. An unknown name gives null, and callers test for it.
UserRegisterRow::Field* UserRegisterRow::field(const QString& name)
{
    for (Field& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

void UserRegisterRow::onRemovedFromStage()
{
    // The keyboard goes with the form (its screen left, say).
    if (keyboardHost_)
        keyboardHost_->hide();
}

void UserRegisterRow::onFirstShown()
{
    // layout must run once: a second pass would add the field listeners again and look up hints
    // that have already been turned from keys into texts.
    if (!laidOut_) {
        laidOut_ = true;
        layout();
    }
    Node::onFirstShown();
}

StyleSheet UserRegisterRow::instructionsStyle(const QString& mainStyleSheet, quint32 body, quint32 sub, quint32 ui,
                                              const StyleSheet::DebugFn& debug)
{
    StyleSheet sheet = StyleSheet::parse(mainStyleSheet, debug);
    sheet.replaceStyle(QStringLiteral("body"), colourOnly(body));
    for (const char* tag : {"h1", "h2", "h3", "h4", "h5", "strong"})
        sheet.setStyle(QLatin1String(tag), colourOnly(sub));
    for (const char* tag : {"ul", "a"})
        sheet.setStyle(QLatin1String(tag), colourOnly(ui));
    return sheet;
}

void UserRegisterRow::layout()
{
    TapFilter::useTouchPoints(app_);
    // The opacity comes in as loose data; a value that yields no finite number counts as 0, which
    // keeps NaN out of the tints computed from it, such as the doubled one in focusIn.
    thisOpacity = Loose::number(opacity);
    if (!std::isfinite(thisOpacity))
        thisOpacity = 0;
    startTimeStamp = endTimeStamp = 0;
    acceptedTerms = false;

    const Conf* conf = app_.get<Conf>();
    const Stg* stg = app_.get<Stg>();
    const Record params = conf ? conf->Params : Record();
    const double i = params.num(QStringLiteral("default_indent"), 0);
    const double w = stg ? stg->baseW : 400;
    const auto fullText = std::dynamic_pointer_cast<TextField>(part(QStringLiteral("FulltextTF")));
    if (fullText) {
        fullText->setX(2 * i);
        fullText->setWidth(w - 4 * i);
    }

    // The four colours; a preset without one gets a plain one, and says so.
    const ScreenPtr screen = parentScreen();
    const Record preset = screen ? screen->presets : Record();
    QStringList missing;
    const auto colour = [&](const char* key, quint32 fallback) {
        const auto c = Loose::colour(preset.value(QLatin1String(key)));
        if (!c)
            missing << QLatin1String(key);
        return c.value_or(fallback);
    };
    bodyColor = colour("bodytext_color", 0x1B1B1B);
    baseColor = colour("base_color", 0x1B1B1B);
    subColor = colour("secondary_color", 0x8A8A8A);
    uiColor = colour("ui_color", 0x1B1B1B);
    if (!missing.isEmpty())
        app_.debug(kApplication, QStringLiteral("registration form: the preset has no %1").arg(missing.join(", ")));

    const auto debug = [this](const QString& m) { app_.debug(kApplication, m); };
    htmlStyles = std::make_shared<const StyleSheet>(
        instructionsStyle(conf ? conf->mainStyleSheet : QString(), bodyColor, subColor, uiColor, debug));

    layoutFields(i, w);

    fulltext = params.str(QStringLiteral("user_registration_instructions"));
    // Null when the parent is gone or is no ContentContainer; the text is then still shown and
    // just nextY is left alone. Otherwise, with the form at y 0, the text at 500 and 120 high and
    // an indent of 10, nextY becomes 500 + 120 + 20 = 640.
    const auto contents = std::dynamic_pointer_cast<ContentContainer>(parentContainer.lock());
    if (fullText && !fulltext.isEmpty()) {
        fullText->setWordWrap(true);
        fullText->setMultiline(true);
        fullText->setAutoSize(TextAutoSize::Left);
        fullText->setStyleSheet(htmlStyles);
        fullText->setHtmlText(fulltext);
        fullText->setMouseEnabled(true);
        app_.helper().followTextLinks(*fullText, screen);
        // The form's own place counts, so the content ends below the text wherever it stands.
        if (contents)
            contents->nextY = y() + fullText->y() + fullText->height() + 2 * i;
    } else if (fullText) {
        fullText->removeFromParent();
    }

    if (screen)
        screen->dispatch(QStringLiteral("createScroller"));

    // These two follow layoutFields because checkSwitch ends in checkRegistrationEnabled, which
    // reads the fields' tf pointers and their translated hints.
    layoutSwitch(i, w);
    layoutButton(i, w);
}

void UserRegisterRow::layoutFields(double i, double w)
{
    keyboardHost_ = std::make_unique<KeyboardHost>(app_);
    const std::weak_ptr<Node> weak = weak_from_this();
    for (Field& f : fields_) {
        // The constructor stored a key here; from now on hint holds the text shown to the user,
        // which checkRegistrationEnabled compares with the input.
        f.hint = Conf::userText(app_, f.hint);
        f.tf = std::dynamic_pointer_cast<TextField>(part(f.name));
        if (const NodePtr div = part(f.divider)) {
            div->setWidth(w);
            div->setX(w / 2);
            Ui::setColor(*div, uiColor, 0.5);
        }
        if (const NodePtr bkg = part(f.background)) {
            bkg->setWidth(w);
            Ui::setColor(*bkg, uiColor, thisOpacity);
        }
        // A template lacking this text field still gets its divider and background, but the pair
        // can never count as filled, so the button stays disabled.
        if (!f.tf)
            continue;
        f.tf->setX(2 * i);
        f.tf->setWidth(w - 4 * i);
        f.tf->setType(TextFieldType::Input);
        // The colour before first use: secondary for the first of a pair, ui for its confirmation.
        // focusOut later gives either one the secondary colour.
        const quint32 first = f.first ? subColor : uiColor;
        f.tf->setText(QString());
        f.tf->setPlaceholder(f.hint);
        f.tf->setPlaceholderColor(first);
        f.tf->setTextColor(first);
        const QString name = f.name;
        // Turns a function on a form and a field into an event handler that does nothing once the
        // form is gone. The weak pointer avoids a cycle, as the form holds the text field that
        // holds the handler, and the name is copied so that no reference into fields_ is kept.
        const auto with = [weak, name](auto fn) {
            return [weak, name, fn](Event&) {
                if (const auto self = std::static_pointer_cast<UserRegisterRow>(weak.lock()))
                    if (Field* target = self->field(name))
                        fn(*self, *target);
            };
        };
        f.tf->addListener(FocusEvents::FocusIn, with([](UserRegisterRow& self, Field& x) { self.focusIn(x); }));
        f.tf->addListener(FocusEvents::FocusOut, with([](UserRegisterRow& self, Field& x) { self.focusOut(x); }));
        // The device's own keys: the same comparison and check as a key of the keyboard.
        f.tf->addListener(TextEvents::Change, with([](UserRegisterRow& self, Field& x) {
            self.compare(x);
            self.checkRegistrationEnabled();
        }));
        keyboardHost_->attach(f.tf);
    }
}

void UserRegisterRow::layoutSwitch(double i, double w)
{
    const NodePtr switchObj = part(QStringLiteral("switchObj"));
    const NodePtr switchBtn = part(QStringLiteral("switchBtn"));
    const double switchW = switchObj ? switchObj->width() : 0;
    if (const auto label = std::dynamic_pointer_cast<TextField>(part(QStringLiteral("accepttermsTF")))) {
        label->setX(2 * i);
        // Leaves two indents before the label, between label and switch, and after the switch.
        // With w 400, switchW 50 and i 10 the label is 290 wide, from 20 to 310, and the switch
        // stands from 330 to 380.
        label->setWidth(w - switchW - 6 * i);
        label->setTextColor(subColor);
        label->setAutoSize(TextAutoSize::Right);
        label->setText(Conf::userText(app_, QStringLiteral("REGISTRATION_ACCEPT_TERMS")));
        if (switchBtn)
            label->setY(switchBtn->y() + (switchBtn->height() - label->height()) / 2);
    }
    if (switchObj) {
        switchObj->setX(w - 2 * i - switchW);
        if (const NodePtr track = switchObj->child(QStringLiteral("Bkg")))
            Ui::setColor(*track, baseColor, 0.3);
        if (const NodePtr knob = switchObj->child(QStringLiteral("Toggle")))
            Ui::setColor(*knob, baseColor, 1);
    }
    if (switchBtn) {
        // The tap area is wider than the switch by two indents on either side and ends at the
        // row's edge: with w 400, switchW 50 and i 10 it is 90 wide, from 310 to 400.
        switchBtn->setWidth(switchW + 4 * i);
        switchBtn->setX(w - switchBtn->width());
    }
    const Conf* conf = app_.get<Conf>();
    checkSwitch(switchObj, conf ? conf->Params.num(QStringLiteral("content_animation_time"), 0) : 0);

    Record group;
    group.set(QStringLiteral("name"), QStringLiteral("Terms And Conditions"));
    group.set(QStringLiteral("preset"), conf ? conf->Params.str(QStringLiteral("terms_preset")) : QString());
    group.set(QStringLiteral("targetView"), QStringLiteral("item"));
    group.set(QStringLiteral("targetViewId"), conf ? conf->Params.str(QStringLiteral("terms_ktwo_id")) : QString());
    screen_args = ScreenArguments();
    screen_args.screen = group;
    screen_args.preset_override.set(QStringLiteral("headerbar_type"), QStringLiteral("close"));

    if (switchBtn) {
        // The form owns switchTap_, which keeps this callback, so a strong pointer here would keep
        // the form alive for good. The callback also reads switchTap_ itself, so the filter has to
        // be stored in the member before a tap arrives.
        const std::weak_ptr<Node> weak = weak_from_this();
        switchTap_ = TapFilter::arm(app_, switchBtn, [weak] {
            const auto self = std::static_pointer_cast<UserRegisterRow>(weak.lock());
            if (!self)
                return;
            self->startTimeStamp = double(self->switchTap_->startTimeStamp());
            self->endTimeStamp = double(self->switchTap_->endTimeStamp());
            self->changeSwitchState();
            // Every tap opens the terms, whether it accepts them or withdraws.
            if (Screens* screens = self->app_.get<Screens>())
                screens->getScreen(self->screen_args, self->app_.get<Stage>());
        });
    }
}

void UserRegisterRow::layoutButton(double i, double w)
{
    const NodePtr button = part(QStringLiteral("CTA_button"));
    if (!button)
        return;
    for (const char* name : {"bkg", "topRowDiv", "botRowDiv"})
        if (const NodePtr n = button->child(QLatin1String(name))) {
            n->setWidth(w);
            if (QLatin1String(name) != QLatin1String("bkg"))
                n->setX(w / 2);
        }
    if (const NodePtr bkg = button->child(QStringLiteral("bkg")))
        Ui::setColor(*bkg, uiColor, 0.3);
    for (const char* name : {"topRowDiv", "botRowDiv"})
        if (const NodePtr div = button->child(QLatin1String(name)))
            Ui::setColor(*div, uiColor, 0.5);
    if (const auto label = std::dynamic_pointer_cast<TextField>(button->child(QStringLiteral("readmoreTF")))) {
        label->setX(2 * i);
        label->setWidth(w - 4 * i);
        label->setTextColor(bodyColor);
        label->setText(Conf::userText(app_, QStringLiteral("USER_REGISTER")));
    }
    checkRegistrationEnabled();
}

// ------------------------------------------------------------------ fields

void UserRegisterRow::focusIn(Field& f)
{
    // The hint is a placeholder: it goes while the field is being edited.
    f.tf->setPlaceholder(QString());
    f.tf->setTextColor(baseColor);
    // Only the first of a pair lights up, for example from 0.3 to 0.6. The confirmation's
    // background carries compare's result, which a focus tint would paint over.
    if (f.first)
        if (const NodePtr bkg = part(f.background))
            Ui::setColor(*bkg, uiColor, 2 * thisOpacity);
    Stage* stage = app_.get<Stage>();
    // A repeated focus event must not add a second listener, since each key would then be appended
    // twice.
    if (stage && !f.typing) {
        // The listener lasts as long as the token: dropping it stops the typing, and a
        // form that goes leaves nothing on the stage.
        f.typing = std::make_shared<int>(0);
        const std::weak_ptr<Node> weak = weak_from_this();
        const QString name = f.name;
        stage->addListener(
            keyboard::SoftKeyPressed,
            [weak, name](Event& e) {
                if (const auto self = std::static_pointer_cast<UserRegisterRow>(weak.lock()))
                    if (Field* target = self->field(name))
                        self->typed(*target, e.field(QStringLiteral("data")).toString());
            },
            f.typing);
    }
}

void UserRegisterRow::focusOut(Field& f)
{
    if (f.tf->text().isEmpty())
        f.tf->setPlaceholder(f.hint);
    f.tf->setPlaceholderColor(subColor);
    f.tf->setTextColor(subColor);
    if (f.first)
        if (const NodePtr bkg = part(f.background))
            Ui::setColor(*bkg, uiColor, thisOpacity);
    f.typing.reset();
}

void UserRegisterRow::typed(Field& f, const QString& data)
{
    QString t = f.tf->text();
    // A character outside the basic plane takes two UTF-16 units, so one "del" removes both: an
    // emoji stored as D83D DE00 goes whole, where dropping one unit would leave half a pair. On an
    // empty text chop does nothing.
    if (data == QLatin1String("del"))
        t.chop(t.size() >= 2 && t.back().isLowSurrogate() && t.at(t.size() - 2).isHighSurrogate() ? 2 : 1);
    else
        t += data;
    // Typing acts at the end, wherever the caret was; the caret then follows the text.
    f.tf->setText(t);
    f.tf->setCaretIndex(int(t.size()));
    compare(f);
    checkRegistrationEnabled();
}

// The pair's confirmation shows whether the two texts are equal.
void UserRegisterRow::compare(const Field& f)
{
    // Works out the pair from whichever field changed, so editing the user name after its
    // confirmation updates the mark as well. If the partner or either text field is absent,
    // nothing is painted.
    const Field* first = f.first ? &f : field(f.partner);
    const Field* confirmation = f.first ? field(f.partner) : &f;
    if (!first || !confirmation || !first->tf || !confirmation->tf)
        return;
    const NodePtr bkg = part(confirmation->matchOn);
    if (!bkg)
        return;
    // Two empty texts are equal and show the plain tint, while a filled first field with an empty
    // confirmation already shows the mismatch colour.
    if (first->tf->text() != confirmation->tf->text())
        Ui::setColor(*bkg, kMismatch, 0.2);
    else
        Ui::setColor(*bkg, uiColor, thisOpacity);
}

// ------------------------------------------------------------------ switch and button

void UserRegisterRow::checkSwitch(const NodePtr& switchView, double seconds)
{
    // switchState follows acceptedTerms, which is the value that decides; a caller sets
    // acceptedTerms first and then calls this.
    switchState = acceptedTerms;
    const NodePtr knob = switchView ? switchView->child(QStringLiteral("Toggle")) : nullptr;
    if (knob) {
        Tweens& tweens = app_.tweens();
        // Stops a move still under way, so that a quick second tap does not leave two tweens
        // pulling the knob to opposite places.
        tweens.killTweensOf(knob.get());
        const Ui::Rgb c = Ui::hexToRgb(switchState ? baseColor : subColor);
        TweenVars vars;
        vars.to = {{QStringLiteral("x"), switchState ? kKnobOn : kKnobOff},
                   {QStringLiteral("tintRed"), c.r},
                   {QStringLiteral("tintGreen"), c.g},
                   {QStringLiteral("tintBlue"), c.b},
                   {QStringLiteral("tintAmount"), 1}};
        // With no duration the end values are written at once, so a missing
        // content_animation_time, read as 0, still puts the knob in its place.
        if (seconds > 0) {
            tweens.to(knob, seconds, vars);
        } else {
            for (const auto& [property, value] : vars.to)
                knob->tweenSet(property, value);
        }
    }
    checkRegistrationEnabled();
}

void UserRegisterRow::changeSwitchState()
{
    acceptedTerms = !acceptedTerms;
    const Conf* conf = app_.get<Conf>();
    checkSwitch(part(QStringLiteral("switchObj")),
                conf ? conf->Params.num(QStringLiteral("content_animation_time"), 0) : 0);
}

void UserRegisterRow::checkRegistrationEnabled()
{
    bool filled = true;
    for (const Field& f : fields_) {
        const QString t = f.tf ? f.tf->text() : QString();
        // A text equal to the field's own hint counts as empty, even when typed.
        if (t.isEmpty() || t == f.hint)
            filled = false;
    }
    const auto text = [this](const char* name) {
        const Field* f = field(QLatin1String(name));
        return f && f->tf ? f->tf->text() : QString();
    };
    // The comparisons are exact, with case and spaces counting: "Anna" against "anna" keeps the
    // button off. enabled_ is set before the button is looked up, so registrationEnabled() answers
    // even without one.
    enabled_ = acceptedTerms && filled && text("UsernameTF") == text("UsernameConfTF") &&
               text("PasswordTF") == text("PasswordConfTF");
    const NodePtr button = part(QStringLiteral("CTA_button"));
    if (!button)
        return;
    button->setAlpha(enabled_ ? 1 : 0.2);
    // buttonTap_ mirrors the armed state, so repeated checks with the same outcome, one after each
    // key, neither arm the button twice nor disarm it twice.
    if (enabled_ && !buttonTap_) {
        // Its tap gives the feedback only: the form sends nothing.
        buttonTap_ = TapFilter::arm(app_, button, [] {});
    } else if (!enabled_ && buttonTap_) {
        buttonTap_->disarm();
        buttonTap_.reset();
    }
}

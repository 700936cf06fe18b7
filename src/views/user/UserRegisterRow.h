#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenArguments.h"
#include "display/Node.h"
#include "display/StyleSheet.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <vector>

class Initialize;
class KeyboardHost;
class TapFilter;
class TextField;

// The body of a registration screen: a user name and a password, each typed twice, the
// instructions (Conf.Params.user_registration_instructions, HTML whose links go to
// Helper::parseHyperlink), a switch accepting the terms that also opens the terms page,
// and the register button, enabled only while both pairs are filled in and equal and
// the terms are accepted. Its tap gives the "Tap" feedback and nothing else: the form
// sends nothing.
//
// The four fields take their text from the on-screen keyboard ("softKeyPressed" on the
// stage, listened to while a field has the focus): a text is appended, "del" takes the
// last character, the caret goes to the end. The form keeps the keyboard's host, which
// shows the keyboard on the stage while one of the fields has the focus. The device's
// own keys type into the focused field too; the form then compares the pair and checks
// the button just as after a key of the on-screen keyboard. The password fields draw
// bullets, and every hint is a placeholder, never the fields' text.
//
// Its creator sets screenContainer (the screen), parentContainer (the content area),
// opacity (the preset's itemlist_children_background_opacity) and y; it
// lays itself out when first shown, in the screen preset's bodytext_color, base_color,
// secondary_color and ui_color. Template children: UsernameTF, UsernameConfTF,
// PasswordTF, PasswordConfTF with their *_fullColorContainer backgrounds and *_rowDiv
// dividers, FulltextTF, accepttermsTF, switchObj (Bkg, Toggle), switchBtn, CTA_button
// (a ctaButton).
class UserRegisterRow : public Node, public ListRow {
public:
    explicit UserRegisterRow(Initialize& app);
    ~UserRegisterRow() override;
    QString kind() const override { return QStringLiteral("UserRegisterRow"); }

    // The screen the form is the body of (its screenContainer).
    ScreenPtr parentScreen() const { return screenContainer(); }

    // State
    bool acceptedTerms = false;
    bool switchState = false;
    double thisOpacity = 0;
    double startTimeStamp = 0, endTimeStamp = 0;
    quint32 bodyColor = 0, baseColor = 0, subColor = 0, uiColor = 0;
    StyleSheetPtr htmlStyles;
    QString fulltext;
    ScreenArguments screen_args;

    // Draws the switch over `seconds`, then checks the button.
    void checkSwitch(const NodePtr& switchView, double seconds);
    // Flips the acceptance and draws the switch.
    void changeSwitchState();
    // Enables the button exactly when the terms are accepted, both pairs are equal and
    // no field is empty or holds its own hint.
    void checkRegistrationEnabled();
    bool registrationEnabled() const { return enabled_; }

    // The style sheet of the instructions made from the server's: "body" only the body
    // colour; h1 to h5 and strong the secondary colour; ul and a the ui colour.
    static StyleSheet instructionsStyle(const QString& mainStyleSheet, quint32 body, quint32 sub, quint32 ui,
                                        const StyleSheet::DebugFn& debug = {});

    // The keyboard's host (for tests and the steps: the keyboard shown, if any).
    KeyboardHost* keyboardHost() const { return keyboardHost_.get(); }

protected:
    void onFirstShown() override;
    void onRemovedFromStage() override;

private:
    struct Field {
        QString name, hint, background, divider, partner, matchOn;
        bool first = false; // UsernameTF, PasswordTF: the first of a pair
        std::shared_ptr<TextField> tf;
        std::shared_ptr<int> typing; // held while the field listens to the keyboard
    };
    void layout();
    void layoutFields(double i, double w);
    void layoutSwitch(double i, double w);
    void layoutButton(double i, double w);
    void focusIn(Field& f);
    void focusOut(Field& f);
    void typed(Field& f, const QString& data);
    void compare(const Field& f);
    Field* field(const QString& name);
    NodePtr part(const QString& name) const;

    Initialize& app_;
    bool laidOut_ = false;
    bool enabled_ = false;
    std::vector<Field> fields_;
    std::shared_ptr<TapFilter> switchTap_;
    std::shared_ptr<TapFilter> buttonTap_;
    std::unique_ptr<KeyboardHost> keyboardHost_;
};

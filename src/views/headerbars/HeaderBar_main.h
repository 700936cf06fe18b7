#pragma once

#include "Startup/ScreenArguments.h"
#include "views/headerbars/HeaderBar.h"

// The home screen's bars: the chain's logo (the preset's headerbar_icon) and up to four
// buttons whose functions the configuration sets app-wide (mainpage_btn_one_function ..
// mainpage_btn_four_function): "scanner", "notifications" (with the unread counter),
// "user" (with the logged-in flag), "settings", "favorites" and "barcode"; "0" leaves a
// slot empty. Each button is the view functionality + "_HeaderBarButton", named
// functionality + "Btn" inside `mainIcons`, where the user data service finds the
// counter and the flag. No back control, no title, no sub menu.
//
// The four bars differ only in where the buttons and the logo go:
//   HeaderBar_main          two buttons at each edge, the logo centred
//   HeaderBar_main_left     buttons from the right edge inward (slot 1 rightmost), logo left
//   HeaderBar_main_right    buttons from the left edge (slot 1 leftmost), logo right
//   HeaderBar_main_shifted  as HeaderBar_main with a logo box 100 units tall
// and only HeaderBar_main's barcode button acts; the others show its empty template.
class HeaderBar_main : public HeaderBar {
public:
    enum class Variant { Main, Left, Right, Shifted };

    // The logo box of the shifted bar.
    static constexpr double ShiftedLogoHeight = 100;

    explicit HeaderBar_main(Initialize& app);

    Variant variant() const { return variant_; }
    // The buttons' holder (what Datas::refreshNotificationCounter and
    // Datas::checkUserLoggedFlag take).
    NodePtr mainIcons() const { return child(QStringLiteral("mainIcons")); }

    // x of a slot (1 to 4) for a button w units wide, and x of a logo box.
    double slotX(int slot, double w) const;
    double logoX(double boxWidth) const;

    // The requests of the user and settings buttons: element screens built anew at
    // every tap, without sub menu or favourite control, with their system icon.
    ScreenArguments userScreenArguments() const;
    ScreenArguments settingsScreenArguments() const;

protected:
    HeaderBar_main(Initialize& app, const QString& className, Variant variant);
    void layout() override;

private:
    void placeButton(int slot, const QString& functionality, double centreY, const Tints& tints);
    void placeLogo(const NodePtr& box);
    void openScreen(const QString& functionality);

    Variant variant_;
};

class HeaderBar_main_left : public HeaderBar_main {
public:
    explicit HeaderBar_main_left(Initialize& app)
        : HeaderBar_main(app, QStringLiteral("HeaderBar_main_left"), Variant::Left)
    {
    }
};

class HeaderBar_main_right : public HeaderBar_main {
public:
    explicit HeaderBar_main_right(Initialize& app)
        : HeaderBar_main(app, QStringLiteral("HeaderBar_main_right"), Variant::Right)
    {
    }
};

class HeaderBar_main_shifted : public HeaderBar_main {
public:
    explicit HeaderBar_main_shifted(Initialize& app)
        : HeaderBar_main(app, QStringLiteral("HeaderBar_main_shifted"), Variant::Shifted)
    {
    }
};

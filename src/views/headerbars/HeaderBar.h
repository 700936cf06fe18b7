#pragma once

#include "Startup/HeaderBarView.h"
#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "display/TextFormat.h"
#include "runtime/Json.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Initialize;
class HeaderBarActions;
class TextField;

// The rules every header bar shares. A bar is created by class name ("HeaderBar_" +
// the preset's headerbar_type, HeaderBarView::create), gets its screen (it reads the screen's
// merged preset, its target record `datas`, `usePreloader` and `caller`), is scaled so that its template, 400
// units wide, spans 400 x Stg.stageScale pixels, and lays itself out once, when first
// shown. Inside, everything is in base units: the row is Stg.baseW wide, the spacing
// unit is Conf.Params.default_indent and the top inset is the display cut-out's, so
// the controls sit below it while the background reaches the top of the display.
class HeaderBar : public Node, public HeaderBarView {
public:
    // The authored height of every bar, without the top inset.
    static constexpr double AuthoredHeight = 56;

    HeaderBar(Initialize& app, QString className);
    ~HeaderBar() override;

    QString kind() const override { return className_; }

    bool laidOut() const { return laidOut_; }

    // Puts the text into TitleTF as it stands (the default bar cuts it as the screen's).
    void setTitle(const QString& title) override;

    // Metrics of the row, in base units.
    double rowWidth() const;
    double indent() const;
    double topInset() const; // T: the cut-out inset in base units, 0 without one
    double rowHeight() const { return AuthoredHeight + topInset(); }

    // The light and dark control colours of a base colour (rule of all bars) and the
    // preset's choice between them: 1 light, 2 dark, 0 none.
    struct Tints {
        quint32 light = 0xFFFFFF;
        quint32 dark = 0x000000;
        int mode = 0;
        std::optional<quint32> controls() const;
    };
    Tints tints(const QString& baseColourKey) const;

protected:
    void onFirstShown() override;
    // The layout, run once.
    virtual void layout() = 0;

    Initialize& app() const { return app_; }
    // The screen's records (empty ones once the screen is gone).
    Record presets() const;
    Record datas() const;
    NodePtr screenView() const { return screenContainer(); }
    bool tablet() const;
    // The icon-pack folder of the bar's icons ("" means the default folder).
    QString iconsFolder() const { return presets().str(QStringLiteral("icons_folder")); }
    // The server base URL + a path.
    QString serverUrl(const QString& path) const;

    // A tinted control: full tint, alpha 1.
    static void tint(Node& view, std::optional<quint32> colour);
    // The background image in a box of the row's size inside bkgImageContainer, or the
    // container taken out when there is no image.
    void placeBackgroundImage();
    // The screen icon (preset headerbar_icon) in its box, or the box taken out.
    // Returns whether there is one.
    bool loadScreenIcon(const NodePtr& box, const QString& hAlign = QStringLiteral("center"));
    void loadIcon(const QString& name, const NodePtr& box) const;

    // Runs `action` on each click on the area (a real one or one dispatched by code).
    void onTap(const NodePtr& area, std::function<void()> action);
    // The "Tap" feedback, once per tap.
    void feedback() const;
    // Switches the screen's input off and asks for the exit. Does nothing while the
    // screen's input is off already: a screen on its way out is left once.
    bool leaveScreen(bool withFeedback);
    // Whether backBtn is hidden (an alert that can't be cancelled hides it). The back key
    // dispatches its click all the same; the default and close bars then do nothing.
    bool backHidden() const;
    HeaderBarActions* actions() const;
    void debug(const QString& text) const;

    // A one-line field wider than maxWidth loses characters at its end for "...".
    static void fitLine(TextField& field, double maxWidth);

    TextFormat textFormat(const QString& fontKey, const QString& sizeKey, const QString& spacingKey,
                          const TextFormat& authored) const;

private:
    Initialize& app_;
    QString className_;
    bool laidOut_ = false;
};

// A child as a type, nullptr when missing or of another type.
template <class T>
std::shared_ptr<T> childAs(const Node& parent, const QString& path)
{
    return std::dynamic_pointer_cast<T>(parent.find(path));
}

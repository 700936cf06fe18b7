#pragma once

#include "Startup/ScreenContainer.h"
#include "Startup/Ui.h"
#include "display/Node.h"
#include "runtime/Json.h"

#include <QString>

#include <memory>
#include <vector>

class Initialize;
class TapFilter;
class TextField;

// What item pages and the parts they stack share: the layout values of the app (the
// indent unit, the row width, phone or tablet), the fields of a view's template by
// name, and the way their taps open a file or a video.
namespace ItemLayout {
using UiLayout::indent;
using UiLayout::rowWidth;
using UiLayout::tablet;
// The server base URL.
QString domainRoot(const Initialize& app);

// A server value as text, null and absent as "" (Loose::text writes null as "null").
QString text(const QJsonValue& v);

// A tint opacity from the preset: absent means opaque, the empty text 0.
double opacity(const Record& preset, const QString& key);

std::shared_ptr<TextField> field(const Node& view, const QString& name);
// Puts the text into the named field, or takes the field out when the text is empty;
// the field when it shows the text.
std::shared_ptr<TextField> showText(Node& view, const QString& name, const QString& text);
// Takes the named child out of the view (nothing when there is none).
void removeChild(Node& view, const QString& name);

// Centres lines of text in a row H tall, each under the one before by its text height:
// the title (when shown) moved up by half its inner margins so that its glyphs start
// the block, the other shown lines at the running cursor. Null fields are left out.
void centreLines(double H, const std::shared_ptr<TextField>& title,
                 const std::vector<std::shared_ptr<TextField>>& others);

// The colours of the page a part stands on (uiColor, baseColor, subColor); without one,
// the preset's contents_ui_color, item_title_font_color and item_subtitle_font_color.
struct PageColours {
    quint32 ui = 0, base = 0, sub = 0;
    static PageColours of(const std::weak_ptr<Node>& page, const Record& preset);
};

// The tap of a part that opens an address in the system browser: the analytics event
// `category` (the address, "[ From: " + the screen's name + " ]"), then the address.
// An address the URL opener refuses opens nothing and records nothing.
inline const QString kDownloadAttachment = QStringLiteral("Download Attachment");
void openFromPage(Initialize& app, const ScreenPtr& screen, const QString& address,
                  const QString& category = kDownloadAttachment);
} // namespace ItemLayout

// A part that an item page stacks (block headers, extra-field, attachment and header
// rows): created by class name, given its screen (its `parentScreen`) and its texts
// before it is added, measured at its template's height, and laid out once when first
// shown. The screen is held weakly.
class ItemPart : public Node, public ScreenBound {
public:
    ItemPart(Initialize& app, QString name);
    ~ItemPart() override;

    ScreenPtr parentScreen() const { return screenContainer(); }
    bool laidOut() const { return laidOut_; }

protected:
    void onFirstShown() override;
    virtual void layOut() = 0;

    Initialize& app() const { return app_; }
    // The screen's merged preset (empty without a screen).
    Record preset() const;

    // Read when the layout starts: the authored height, the row width, the indent unit
    // and the preset.
    double rowH_ = 0;
    double rowW_ = 400;
    double indent_ = 10;
    Record preset_;

    // The background stretched to the row; the divider rowDiv tinted with the UI colour
    // at `alpha`, `width` wide and centred (it keeps its authored y).
    void stretchBackground();
    // The fill tinted with the preset's element_background_color at
    // element_background_opacity (the empty text gives 0); without a colour it keeps its look.
    void tintFill();
    void tintDivider(double alpha, double width);
    // Arms the tap test on `area` (at the end of the layout): a tap opens `address`
    // through ItemLayout::openFromPage, recorded under `category`.
    void openOnTap(const NodePtr& area, const QString& address,
                   const QString& category = ItemLayout::kDownloadAttachment);

private:
    Initialize& app_;
    bool laidOut_ = false;
    std::shared_ptr<TapFilter> tap_;
};

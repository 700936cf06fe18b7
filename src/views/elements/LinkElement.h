#pragma once

#include "Startup/ElementView.h"
#include "display/Node.h"
#include "display/TextFormat.h"
#include "views/TapFilter.h"
#include "views/elements/ElementStyle.h"
#include "views/elements/LinkAction.h"

#include <QString>

#include <memory>
#include <optional>

class Initialize;
class TextField;

// What the link views (LinkRow, LinkRow_L, LinkRow_XL, LinkBox_half, LinkBox_third)
// share: the properties their creator sets (ElementView), the children of their
// templates, the style rules, the steps of their layouts and the link action. Each
// view is a class of its own that runs its layout once, when first shown.
//
// Template children: fullColorContainer (background colour), bkgImageContainer
// (holder of the background image), iconContainer (icon box, its authored size the
// icon's), TitleTF, SubtitleTF, DetailsTF (title, subtitle, counter), rowDiv (divider
// at the bottom), CTA_button (the transparent tap area over everything).
//
// A screen opened from the view reads back parentScreen(), AspectParams and
// NavigationParams (favourites take the title, icon and header title from there).
class LinkElement : public Node, public ElementView {
public:
    LinkElement(Initialize& app, QString className);
    // The class name the server gives (the node's name may change).
    QString kind() const override { return className_; }

    // The screen the view stands on (held weakly).
    ScreenPtr parentScreen() const { return screenContainer(); }

    // --- state after the layout
    TextFormat TXF1, TXF2, TXF3; // title, subtitle, counter
    QString TXF1color, TXF2color, TXF3color;
    double row_height = 0;
    double row_width = 0;
    QString externalUrl;
    quint32 bkgColor = 0xFFFFFF;
    double bkgOpacity = 1;
    quint32 uiColor = 0x000000;
    quint32 baseColor = 0x000000;
    QString bkgImage;
    NodePtr bkgImageClip;
    LinkAction action; // ctaArguments, screenGroup, canGoBack, screenParams
    bool laidOut() const { return laidOut_; }

    qint64 startTimeStamp() const { return tap_ ? tap_->startTimeStamp() : 0; }
    qint64 endTimeStamp() const { return tap_ ? tap_->endTimeStamp() : 0; }
    bool tapArmed() const { return tap_ && tap_->armed(); }

    // The tap's action (after the "Tap" feedback): the outside address or the screen.
    void runLinkAction();

protected:
    void onFirstShown() override;
    virtual void layout() = 0;

    // --- steps the layouts share (p is default_indent)
    // Touch points on, the text formats of the three fields, the colours.
    void prepare();
    // The parts of prepare(), for views with other fields.
    // The field's format: the five keys `prefix` + "_font_..." by rule A over the field's
    // authored format, made its default; `out` and `colour` take the format and its colour text.
    void formatField(const ElementStyle& s, const char* field, const QString& prefix, TextFormat& out, QString& colour);
    // bkgColor, bkgOpacity and uiColor by rule B.
    void resolveColours(const ElementStyle& s);
    // The background area tinted with bkgColor at bkgOpacity.
    void tintBackground();
    // For views of w x h: the background area and the tap area take that size, rowDiv
    // runs along the bottom edge and sideDiv (when the template has one) the left edge.
    void sizeParts(double w, double h);
    // With element_show_divider "1" each divider is tinted with uiColor at 0.5; else removed.
    void dividers(std::initializer_list<const char*> names);
    // The background image path for this device ("" for none).
    QString backgroundImagePath() const;
    // bkgImageContainer when there is a background image (bkgImage set); without one it
    // goes and this gives nullptr.
    NodePtr backgroundHolder();
    // iconContainer when there is an icon; without one it goes and this gives nullptr.
    NodePtr iconHolder();
    // A transparent holder of w x h in bkgImageContainer that the background loads into,
    // faded in over `fade` seconds; without an image the container goes.
    void loadBackground(double w, double h, double fade);
    // The icon into iconContainer (its authored size), faded in over `fade` seconds;
    // false, and the box removed, when there is none.
    bool loadIcon(double fade);
    // Shows `text` in the field, or removes the field when `shown` is false.
    std::shared_ptr<TextField> showText(const char* field, bool shown, const QString& text);
    // The suggested-height label (show_suggested_height "1"): floor(content + 4p), or
    // "NaN" when no block is shown, in front of the view; otherwise it goes.
    void showSuggestedHeight(double content, unsigned blocks);
    bool titleShown() const { return !AspectParams.isEmpty(QStringLiteral("title")); }
    bool subtitleShown() const { return !AspectParams.isEmpty(QStringLiteral("subtitle")); }
    bool counterShown() const { return TypeParams.flag(QStringLiteral("showCounter")); }
    // Outlines of the shown fields whose *_drop_shadow key is set.
    void outlines();
    // The link action made from the navigation record; the tap filter on CTA_button
    // unless the target is "none".
    void prepareTap();
    // From now on the view is drawn from a bitmap at display resolution.
    void useRenderCache();

    std::shared_ptr<TextField> field(const char* name) const;
    // A size the server gives in a text: 0 when empty, unreadable or below 0.
    static double serverSize(const QJsonValue& v);
    // The element's own height: element_height, on tablets element_height_t also when
    // that is empty (an empty height is 0 high).
    double serverHeight() const;
    // The same, but an empty element_height_t on a tablet takes element_height (views
    // that lay out within their height: the setting, info and diagnostics rows).
    double deviceHeight() const;
    // A transparent w x h box at the origin, for an image to load into.
    static NodePtr transparentBox(const QString& name, double w, double h);
    double indent() const;
    bool tablet() const;
    double baseW() const;
    QString serverUrl(const QString& path) const;
    ElementStyle style() const;

    Initialize& app_;

private:
    QString className_;
    std::shared_ptr<TapFilter> tap_;
    bool laidOut_ = false;
};

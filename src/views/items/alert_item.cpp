/*
 * Lays out the alert dialog once, when the page is first shown, and passes a tapped option on to
 * Messages. The layout hides the template's parts, styles them, lets placeButtons size or remove
 * the option buttons, and then stacks title, message and buttons from a top of 0. Once the total
 * height is known, everything is shifted to the stage's middle, the box is redrawn at its final
 * size and the parts are shown again. The parsed alert_ is shared by the layout and by the click
 * handler, which looks options up by index.
 */
#include "views/items/alert_item.h"

#include "Initialize.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Helper.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "views/items/ItemPart.h"
#include "views/items/ItemTextStyles.h"
#include "views/TapFilter.h"

#include <QColor>

#include <algorithm>

namespace {

// The corner of the dialog box, drawn again at its final size (a scaled round box
// would stretch its corners).
constexpr double kCorner = 20;

// Template name of a button; the index is also that of its option in alert_.options.
QString optionName(int i)
{
    return QStringLiteral("alert_option_%1").arg(i);
}

// A label too long for its button gets smaller until each word fits whole and the label
// takes two lines at most (a third of the dialog is narrow for "LEGGI L'INFORMATIVA").
void fitLabel(TextField& tf, const QString& label, double width)
{
    // Shrinking stops here even if the label still doesn't fit, which guarantees that the loop
    // ends. Steps are one unit and the last is cut short: 11.5 goes to 10.5, then to 10.
    constexpr double kSmallest = 10;
    const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Auto-sizing can move the field, so its x is kept and put back after each measuring pass.
    const double x = tf.x();
    // The starting size is the field's default format, so the label's format has to be applied
    // before this function is called.
    TextFormat format = tf.defaultTextFormat();
    while (true) {
        // Each word on one line, measured from the left so the box stays put.
        tf.setAutoSize(TextAutoSize::Left);
        tf.setWordWrap(false);
        double widest = 0;
        for (const QString& word : words) {
            tf.setText(word);
            widest = std::max(widest, tf.textWidth());
        }
        tf.setAutoSize(TextAutoSize::None);
        tf.setWordWrap(true);
        tf.setX(x);
        tf.setWidth(width);
        tf.setText(label);
        tf.setAutoSize(TextAutoSize::Center);
        // The gutters on both sides are taken off because textWidth covers the text alone, while
        // `width` is that of the whole field.
        if ((widest <= width - 2 * TextField::Gutter && tf.numLines() <= 2) || format.size <= kSmallest)
            return;
        format.size = std::max(kSmallest, format.size - 1);
        tf.setTextFormat(format);
    }
}

} // namespace

alert_item::alert_item(Initialize& app) : Node(QStringLiteral("alert_item")), app_(app) {}

alert_item::~alert_item() = default;

void alert_item::onFirstShown()
{
    if (!laidOut_) {
        // Set before the work starts, so a repeated call during the layout can't begin a second
        // one.
        laidOut_ = true;
        layOut();
    }
    Node::onFirstShown();
}

void alert_item::layOut()
{
    TapFilter::useTouchPoints(app_);
    alert_ = AlertContents::fromJson(ContentParams.json());
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    const double p = ItemLayout::indent(app_);
    const double W = ItemLayout::rowWidth(app_);
    const Stg* stg = app_.get<Stg>();
    const double stageHs = stg && stg->stageHs > 0 ? stg->stageHs : 800;

    const NodePtr box = child(QStringLiteral("dialogBox"));
    const auto title = ItemLayout::field(*this, QStringLiteral("TitleTF"));
    const auto message = ItemLayout::field(*this, QStringLiteral("messageTF"));
    std::array<NodePtr, 3> buttons;
    for (int i = 0; i < 3; ++i)
        buttons[i] = child(optionName(i));
    // Captures the buttons by reference: the closing shown(true) sees the pointers reset in
    // between and skips the removed buttons.
    const auto shown = [&](bool on) {
        for (const NodePtr& n : {box, NodePtr(title), NodePtr(message), buttons[0], buttons[1], buttons[2]})
            if (n)
                n->setVisible(on);
    };
    shown(false);
    // Labels are centred on the box as authored: one button high.
    const double authoredBoxH = box ? box->height() : 0;

    if (box) {
        // The item's own key wins when it holds something. Colour and opacity are picked
        // separately, so one may come from the item key and the other from the general one.
        const auto pick = [&preset](const char* own, const char* fallback) {
            return preset.str(QLatin1String(own)).isEmpty() ? QLatin1String(fallback) : QLatin1String(own);
        };
        if (const auto c = ItemKeys::colour(preset, pick("item_background_color", "background_color")))
            Ui::setColor(*box, *c, ItemLayout::opacity(preset, pick("item_background_opacity", "background_opacity")));
    }
    // An alert that must be answered loses the header's back and close controls, which leaves the
    // option buttons as its way out here.
    if (!alert_.cancelable && screen && screen->headerBar)
        for (const char* name : {"backBtn", "closeContainer"})
            if (const NodePtr control = screen->headerBar->child(QLatin1String(name)))
                control->setVisible(false);

    // For a row 480 wide the dialog is 384 wide and starts at 48.
    const double dialogW = W / 10 * 8;
    const double dialogX = (W - dialogW) / 2;
    const ItemTextStyles styles = ItemTextStyles::build(preset);
    if (title) {
        styles.title.applyTo(*title);
        title->setAutoSize(TextAutoSize::Center);
    }
    if (message) {
        message->setStyleSheet(styles.primarySheet);
        message->setAutoSize(TextAutoSize::Left);
    }
    for (const auto& tf : {title, message})
        if (tf) {
            tf->setX(dialogX + 4 * p);
            tf->setWidth(dialogW - 8 * p);
        }

    placeButtons(styles.primary, dialogX, dialogW, authoredBoxH);
    // placeButtons has taken the buttons without a label out of the page; dropping them here keeps
    // the later steps from positioning, masking or showing them.
    for (NodePtr& b : buttons)
        if (b && b->parent() != this)
            b.reset();

    // Up to the centring below, y counts from the dialog's own top, not from the page's.
    double y = 4 * p;
    if (title) {
        title->setY(y);
        title->setText(alert_.title);
        y += title->height() + 2 * p;
    }
    if (message) {
        message->setY(y);
        message->setHtmlText(Helper::removeDelimiters(alert_.message));
        y += message->height() + 6 * p;
    }
    const NodePtr rowBkg = child(QStringLiteral("rowBkg"));
    if (rowBkg)
        rowBkg->setHeight(y);
    bool anyButton = false;
    for (const NodePtr& b : buttons)
        if (b) {
            b->setY(y);
            anyButton = true;
        }
    // The first button may have been removed for an empty label; the authored box height, one
    // button high, then stands in for it.
    if (anyButton)
        y += buttons[0] ? buttons[0]->height() : authoredBoxH;
    const double dialogH = y;

    // Centred on the stage. A dialog taller than the stage starts below the display's
    // cut-out instead, so that its top can be scrolled to and read.
    const Dev* dev = app_.get<Dev>();
    // The cut-out is divided by the stage scale to get base units: 88 at scale 2 becomes 44.
    const double inset = dev && stg && stg->stageScale > 0 ? dev->deviceTopCorrection / stg->stageScale : 0;
    const double minTop = inset + 2 * p;
    // On a stage 800 high, a dialog of 300 starts at 250. One of 900 would start at -50 and is
    // moved down to minTop.
    double offset = (stageHs - dialogH) / 2;
    if (offset < minTop) {
        offset = minTop;
        if (rowBkg)
            rowBkg->setHeight(offset + dialogH + 2 * p); // the scroller ends 2p under the box
    }
    if (box) {
        box->setPosition(dialogX, offset);
        drawDialog(dialogW, dialogH);
    }
    // Turns the dialog-relative positions into page positions; it must run once, after the last
    // height has been added.
    for (const NodePtr& n : {NodePtr(title), NodePtr(message), buttons[0], buttons[1], buttons[2]})
        if (n)
            n->setY(n->y() + offset);
    // The buttons end in the dialog's rounded corners.
    for (const NodePtr& b : buttons)
        if (b) {
            // Drawn with the dialog's page position and the same corner radius as drawDialog, so
            // that button edges and box corners coincide.
            auto mask = Node::create(QStringLiteral("optionMask"));
            mask->graphics().beginFill(QColor(Qt::black));
            mask->graphics().drawRoundRect(dialogX, offset, dialogW, dialogH, std::min(kCorner, dialogH));
            mask->graphics().endFill();
            b->setMask(mask);
        }
    dialog_ = QRectF(dialogX, offset, dialogW, dialogH);
    shown(true);
}

void alert_item::placeButtons(const ItemTextFormat& labelFormat, double dialogX, double dialogW, double authoredH)
{
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    const double p = ItemLayout::indent(app_);
    const quint32 ui = preset.colour(QStringLiteral("contents_ui_color"), 0);
    const AlertContents& alert = alert_;
    // At least 1, which avoids a division by zero when there are no options. Three options in a
    // dialog of 384 give buttons 128 wide, also when one label is empty.
    const int n = std::max<int>(1, int(alert.options.size()));
    const double w = dialogW / n;
    double x = dialogX;
    for (int i = 0; i < 3; ++i) {
        const NodePtr button = child(optionName(i));
        if (!button)
            continue;
        const QString label = i < alert.options.size() ? alert.options.at(i).label : QString();
        if (label.isEmpty()) {
            removeChild(button);
            continue;
        }
        ScreenBound::bind(*button, screen);
        const NodePtr bkg = button->child(QStringLiteral("bkg"));
        for (const char* name : {"bkg", "topRowDiv", "botRowDiv"})
            if (const NodePtr part = button->child(QLatin1String(name)))
                part->setWidth(w);
        for (const char* name : {"topRowDiv", "botRowDiv"})
            if (const NodePtr div = button->child(QLatin1String(name)))
                div->setX(w / 2);
        if (const auto tf = ItemLayout::field(*button, QStringLiteral("labelTF"))) {
            labelFormat.applyTo(*tf);
            tf->setAutoSize(TextAutoSize::Center);
            tf->setX(p);
            tf->setWidth(w - 2 * p);
            // Fitting comes before the vertical centring, which needs the final height: a label 32
            // high in a button of 60 goes to y 14.
            fitLabel(*tf, label.toUpper(), w - 2 * p);
            tf->setY((authoredH - tf->height()) / 2);
        }
        button->setX(x);
        x += w;
        if (bkg)
            Ui::setColor(*bkg, ui, 0.1);
        if (const NodePtr div = button->child(QStringLiteral("topRowDiv")))
            Ui::setColor(*div, ui, 0.3);
        if (const NodePtr div = button->child(QStringLiteral("botRowDiv")))
            Ui::setColor(*div, ui, 0.5);
        // The listener holds a raw `this`; the weak token lets a click that arrives after the page
        // has gone return without touching it.
        const std::weak_ptr<int> alive = alive_;
        button->addListener(
            PointerEvents::Click,
            [this, alive, i](Event&) {
                if (!alive.expired())
                    clicked(i);
            },
            alive_);
    }
}

void alert_item::drawDialog(double width, double height)
{
    const NodePtr box = child(QStringLiteral("dialogBox"));
    if (!box)
        return;
    Graphics& g = box->graphics();
    // Clearing first removes the authored shape, which would otherwise stay under the new one.
    g.clear();
    g.beginFill(QColor(Qt::white));
    g.drawRoundRect(0, 0, width, height, std::min(kCorner, height));
    g.endFill();
}

void alert_item::clicked(int index)
{
    if (Effects* effects = app_.get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
    // Without a screen the option is still passed on, with an empty screen name.
    const ScreenPtr screen = screenContainer();
    if (Messages* messages = app_.get<Messages>())
        messages->chooseOption(alert_, index, screen ? screen->name() : QString());
}

/*
 * Builds a whole alert screen in code from the JSON in ContentParams: a white page, a title band,
 * the message and a column of option buttons. Everything is created in one pass when the page is
 * first shown, so ContentParams has to be filled before then. Positions run from top to bottom,
 * each block starting from the measured height of the one above. Afterwards the click handlers do
 * the work: the close button asks Screens to leave, and an option button passes the alert and its
 * index to Messages.
 */
#include "views/items/AlertPageStandIn.h"

#include "Initialize.h"
#include "Startup/AlertContents.h"
#include "Startup/Conf.h"
#include "Startup/Dev.h"
#include "Startup/Effects.h"
#include "Startup/Messages.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "display/Fonts.h"
#include "display/InputEvents.h"
#include "display/StyleSheet.h"
#include "display/TextField.h"

#include <QColor>

namespace {

constexpr quint32 kInk = 0x093167;
// The band height is also the side of the square close button and the margin kept free on both
// sides of the title, so changing it moves all three.
constexpr double kBandH = 56;
constexpr double kMargin = 20;
constexpr double kButtonH = 48;

std::shared_ptr<TextField> label(const Fonts& fonts, const QString& name, double size, quint32 colour, bool bold,
                                 TextAlign align, double x, double y, double width)
{
    auto tf = TextField::create(fonts, name);
    TextFormat f;
    f.font = bold ? QStringLiteral("standard-bold") : QStringLiteral("standard-regular");
    f.size = size;
    f.color = colour;
    f.align = align;
    tf->setDefaultTextFormat(f);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    // With wrapping on and a fixed width, the field's height follows its text. Callers therefore
    // set the text before they read height() to centre the field or place what comes below it.
    tf->setAutoSize(TextAutoSize::Left);
    tf->setPosition(x, y);
    tf->setWidth(width);
    // The labels take no pointer input, so a tap on a button's text counts for the button beneath
    // it.
    tf->setMouseEnabled(false);
    return tf;
}

} // namespace

AlertPageStandIn::AlertPageStandIn(Initialize& app) : Node(QStringLiteral("alert_item")), app_(app) {}

void AlertPageStandIn::onFirstShown()
{
    build();
    Node::onFirstShown();
}

void AlertPageStandIn::build()
{
    const Fonts* fonts = app_.get<Fonts>();
    // Without fonts no text can be made, so the page stays empty, with neither background nor
    // buttons.
    if (!fonts)
        return;
    const AlertContents alert = AlertContents::fromJson(ContentParams.json());
    const Stg* stg = app_.get<Stg>();
    const double w = stg && stg->baseW > 0 ? stg->baseW : 400;
    const double h = stg && stg->stageHs > 0 ? stg->stageHs : 800;
    // The band reaches under the display cut-out; its texts start below it.
    const Dev* dev = app_.get<Dev>();
    // The correction is divided by the stage scale to bring it into base units: 88 at a scale of 2
    // gives an inset of 44.
    const double inset = dev && stg && stg->stageScale > 0 ? dev->deviceTopCorrection / stg->stageScale : 0;

    graphics().beginFill(QColor(Qt::white));
    graphics().drawRect(0, 0, w, h); // takes every touch meant for the screens below
    graphics().endFill();

    auto band = Node::create(QStringLiteral("header"));
    band->graphics().beginFill(QColor::fromRgb(kInk));
    band->graphics().drawRect(0, 0, w, kBandH + inset);
    band->graphics().endFill();
    addChild(band);
    // On a page 400 wide the title gets 288, from 56 to 344, which leaves the right corner to the
    // close button and keeps the title centred.
    auto title = label(*fonts, QStringLiteral("titleTF"), 20, 0xFFFFFF, true, TextAlign::Center, kBandH, 0,
                       w - 2 * kBandH);
    title->setText(alert.title);
    title->setY(inset + (kBandH - title->height()) / 2);
    addChild(title);

    // The handlers capture a raw `this`, so each one first checks this weak pointer and returns if
    // the page is gone.
    const std::weak_ptr<Node> self = weak_from_this();
    if (alert.cancelable) {
        auto close = Node::create(QStringLiteral("closeBtn"));
        // The fill is fully transparent; it gives the button a touch area of the full square
        // rather than just the cross.
        close->graphics().beginFill(QColor::fromRgb(kInk), 0);
        close->graphics().drawRect(0, 0, kBandH, kBandH);
        close->graphics().endFill();
        auto cross = label(*fonts, QStringLiteral("crossTF"), 28, 0xFFFFFF, false, TextAlign::Center, 0, 0, kBandH);
        cross->setText(QStringLiteral("×"));
        cross->setY((kBandH - cross->height()) / 2);
        close->addChild(cross);
        close->setPosition(w - kBandH, inset);
        close->addListener(PointerEvents::Click, [this, self](Event&) {
            if (self.expired())
                return;
            if (Screens* screens = app_.get<Screens>())
                screens->screenExit(screenContainer());
        });
        addChild(close);
    }

    auto message = label(*fonts, QStringLiteral("messageTF"), 16, 0x333333, false, TextAlign::Left, kMargin,
                         inset + kBandH + kMargin, w - 2 * kMargin);
    // The style sheet goes in before the HTML text, so the message is laid out with its styles by
    // the time its height is read below.
    if (const Conf* conf = app_.get<Conf>(); conf && !conf->mainStyleSheet.isEmpty())
        message->setStyleSheet(std::make_shared<StyleSheet>(StyleSheet::parse(conf->mainStyleSheet)));
    message->setHtmlText(alert.message);
    addChild(message);

    // With no inset the message starts at 76. If it is 40 high, the first button sits at 156 and
    // the second at 216, a step of 48 plus a gap of 12.
    double y = message->y() + message->height() + 2 * kMargin;
    for (int i = 0; i < alert.options.size(); ++i) {
        auto button = Node::create(QStringLiteral("option%1").arg(i));
        // The second option gets the dark fill and white label. An alert with a single option
        // therefore shows just a light button.
        const bool main = i == 1;
        button->graphics().beginFill(main ? QColor::fromRgb(kInk) : QColor(0xE6, 0xEA, 0xF0));
        button->graphics().drawRoundRect(0, 0, w - 2 * kMargin, kButtonH, 12);
        button->graphics().endFill();
        auto text = label(*fonts, QStringLiteral("labelTF"), 16, main ? 0xFFFFFF : kInk, true, TextAlign::Center, 0,
                          0, w - 2 * kMargin);
        text->setText(alert.options.at(i).label);
        text->setY((kButtonH - text->height()) / 2);
        button->addChild(text);
        button->setPosition(kMargin, y);
        y += kButtonH + 12;
        // The alert is captured by value because the local one is gone by the time of the tap, and
        // the index must refer to the same option list.
        button->addListener(PointerEvents::Click, [this, self, alert, i](Event&) {
            if (self.expired())
                return;
            if (Effects* effects = app_.get<Effects>()) {
                effects->playSound(QStringLiteral("Tap"));
                effects->playVibration(QStringLiteral("Tap"));
            }
            if (Messages* messages = app_.get<Messages>())
                messages->chooseOption(alert, i);
        });
        addChild(button);
    }
}

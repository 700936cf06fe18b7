/*
 * Builds a working bar from a template and the screen's records alone. create() applies the
 * template and settles whether a back button stays; the first showing then sizes, colours and
 * fills the children that are present, skipping absent ones. layOut() must run only once per bar,
 * since every run adds another click listener to the back button.
 */
#include "views/headerbars/HeaderBarStandIn.h"

#include "Initialize.h"
#include "Startup/Contents.h"
#include "Startup/Dev.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "display/ViewFactory.h"

#include <QColor>

namespace {
constexpr double kBarH = 56;
constexpr double kButton = 56;
} // namespace

HeaderBarStandIn::HeaderBarStandIn(Initialize& app, QString type)
    : Node(QStringLiteral("HeaderBarStandIn")), app_(app), type_(std::move(type))
{
}

NodePtr HeaderBarStandIn::create(Initialize& app, const QString& type)
{
    ViewFactory* factory = app.get<ViewFactory>();
    if (!factory)
        return nullptr;
    // Shared ownership is needed from the start, because layOut() later takes a weak pointer to
    // the bar.
    auto bar = std::make_shared<HeaderBarStandIn>(app, type);
    factory->applyTemplate(*bar, QStringLiteral("HeaderBarStandIn"));
    if (!bar->hasBackButton())
        if (const NodePtr back = bar->child(QStringLiteral("backBtn")))
            bar->removeChild(back);
    return bar;
}

bool HeaderBarStandIn::hasBackButton() const
{
    return !type_.startsWith(QLatin1String("main"));
}

void HeaderBarStandIn::onFirstShown()
{
    layOut();
    Node::onFirstShown();
}

void HeaderBarStandIn::layOut()
{
    const ScreenPtr screen = screenContainer();
    const Stg* stg = app_.get<Stg>();
    const Dev* dev = app_.get<Dev>();
    // A scale of 1 replaces a missing or non-positive one, which keeps the division for the inset
    // valid.
    const double scale = stg && stg->stageScale > 0 ? stg->stageScale : 1;
    const double rowW = stg && stg->baseW > 0 ? stg->baseW : 400;
    const double inset = dev ? dev->deviceTopCorrection / scale : 0;
    const Record presets = screen ? screen->presets : Record();

    if (const NodePtr fill = child(QStringLiteral("fullColorContainer"))) {
        fill->setWidth(rowW);
        fill->setHeight(kBarH + inset);
        Ui::setColor(*fill, presets.colour(QStringLiteral("headerbar_background_color"), 0x093167));
    }
    // "News||Today" gives the title "News" and the subtitle "Today". Without the separator
    // value(1) is empty, so the subtitle is hidden and the title moves down from 9 to 16 to sit
    // alone; parts after the second are ignored.
    const QStringList texts = (screen ? screen->datas.str(QStringLiteral("screenTitle")) : QString())
                                  .split(QStringLiteral("||"));
    const quint32 ink = presets.colour(QStringLiteral("headerbar_title_color"), 0xFFFFFF);
    auto title = std::dynamic_pointer_cast<TextField>(child(QStringLiteral("TitleTF")));
    auto subtitle = std::dynamic_pointer_cast<TextField>(child(QStringLiteral("SubtitleTF")));
    const QString sub = texts.value(1).trimmed();
    for (const auto& [field, text, y] : {std::tuple{title, texts.value(0).trimmed(), sub.isEmpty() ? 16.0 : 9.0},
                                          std::tuple{subtitle, sub, 31.0}}) {
        if (!field)
            continue;
        field->setTextColor(ink);
        field->setText(text);
        field->setPosition(kButton + 8, inset + y);
        // The same margin is kept on both sides, so a 400 wide row leaves 400 - 2 * 64 = 272 for
        // the text, with or without a back button.
        field->setWidth(rowW - 2 * (kButton + 8));
        field->setVisible(!text.isEmpty());
    }

    const NodePtr back = child(QStringLiteral("backBtn"));
    // Bars of a "main" type end here, as create() has removed their button.
    if (!back)
        return;
    back->setY(inset);
    if (const NodePtr icon = back->child(QStringLiteral("icon"))) {
        Graphics& g = icon->graphics();
        // Clears the icon's earlier drawing first; the strokes are then placed around its origin,
        // a cross for "close" and "tutorial" and a left-pointing arrow otherwise.
        g.clear();
        g.lineStyle(2.5, QColor::fromRgb(ink));
        if (type_ == QLatin1String("close") || type_ == QLatin1String("tutorial")) {
            g.drawLine(-7, -7, 7, 7);
            g.drawLine(-7, 7, 7, -7);
        } else {
            g.drawLine(4, -9, -5, 0);
            g.drawLine(-5, 0, 4, 9);
        }
        // Keeps the icon from taking the pointer, so that the button around it is what gets
        // clicked.
        icon->setMouseEnabled(false);
    }
    // The listener holds a bare this, so the weak pointer tells it whether the bar still exists. A
    // strong pointer would form a cycle through the button and keep the bar alive.
    const std::weak_ptr<Node> self = weak_from_this();
    back->addListener(PointerEvents::Click, [this, self](Event&) {
        if (self.expired())
            return;
        // The page's back link comes first; the screen is left only when no link was followed.
        if (Contents* contents = app_.get<Contents>(); contents && contents->followBackLink(screenContainer()))
            return;
        if (Screens* screens = app_.get<Screens>())
            screens->screenExit(screenContainer());
    });
}

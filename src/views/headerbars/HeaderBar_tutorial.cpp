/*
 * Places a close control and a block toggle on the bar of a tutorial screen and switches them page
 * by page. Each control is a pair of nodes: a container that is seen and a larger tap area around
 * it. Layout starts with both containers hidden; the tutorial content then drives them through
 * hideControls, revealControls and followPage. The toggle's state holds whether the tutorial is
 * blocked, and a tap on it passes the change to Datas under the screen's targetViewId.
 */
#include "views/headerbars/HeaderBar_tutorial.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Loaders.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"

HeaderBar_tutorial::HeaderBar_tutorial(Initialize& app) : HeaderBar(app, QStringLiteral("HeaderBar_tutorial")) {}

std::shared_ptr<TwoStateView> HeaderBar_tutorial::blockToggle() const
{
    return childAs<TwoStateView>(*this, QStringLiteral("blockContainer"));
}

bool HeaderBar_tutorial::blocked() const
{
    const auto toggle = blockToggle();
    // A bar without the toggle counts as not blocked.
    return toggle && toggle->state() == 2;
}

bool HeaderBar_tutorial::lockable() const { return Loose::flag(datas().value(QStringLiteral("lockable"))); }

void HeaderBar_tutorial::layout()
{
    const double I = indent();
    const double T = topInset();
    const double W = rowWidth();
    const NodePtr close = child(QStringLiteral("closeContainer"));
    const NodePtr backBtn = child(QStringLiteral("backBtn"));
    const auto block = blockToggle();
    const NodePtr blockBtn = child(QStringLiteral("blockBtn"));
    const NodePtr iconCont = block ? block->child(QStringLiteral("iconCont")) : nullptr;
    auto label = block ? childAs<TextField>(*block, QStringLiteral("blockTF")) : nullptr;

    if (block)
        block->setVisible(false);
    if (close)
        close->setVisible(false);

    // The format goes on first, because the label's height, measured below to centre it on the
    // icon, depends on the font.
    if (label) {
        TextFormat f = textFormat(QStringLiteral("headerbar_title_font_type"), QStringLiteral("headerbar_title_font_size"),
                                  {}, label->defaultTextFormat());
        f.color = presets().colour(QStringLiteral("headerbar_main_color"), f.color);
        label->setTextFormat(f);
    }

    if (close)
        close->setPosition(I, I);
    // The area reaches one indent beyond the control on each side: with an indent of 20, a control
    // 40 wide at x 20 gets an area from 0 to 80.
    if (backBtn && close) {
        backBtn->setPosition(0, 0);
        backBtn->setWidth(close->width() + 2 * I);
        backBtn->setHeight(close->height() + 2 * I);
    }
    if (block)
        block->setPosition(W - I, I);
    if (blockBtn && iconCont) {
        blockBtn->setWidth(iconCont->width() + 2 * I);
        blockBtn->setHeight(iconCont->height() + 2 * I);
        blockBtn->setPosition(W - blockBtn->width(), 0);
    }
    if (label && iconCont) {
        const double backW = backBtn ? backBtn->width() : 0;
        // Wraps within its width, right-aligned, so its right edge stays by the icon.
        label->setWordWrap(true);
        label->setMultiline(true);
        label->setAutoSize(TextAutoSize::Left);
        // With a row of 640, an indent of 20, a back area of 80 and an icon of 40, the label gets
        // 640 - 80 - 40 - 70 = 450. The floor of 0 catches rows too narrow for any text.
        label->setWidth(std::max(0.0, W - backW - iconCont->width() - 3.5 * I));
        const Conf* conf = app().get<Conf>();
        // The text is set before the position, since its wrapping decides the height used for
        // centring.
        label->setText(conf ? conf->Params.str(QStringLiteral("tutorial_blockthis_text")) : QString());
        label->setX(iconCont->x() - label->width() - 0.5 * I);
        label->setY(iconCont->y() + (iconCont->height() - label->height()) / 2);
    }

    // The positions above count from a top of 0, and the inset is added here once. The label and
    // the icon sit inside the toggle and move with it.
    for (const NodePtr& n : {close, backBtn, NodePtr(block), blockBtn})
        if (n)
            n->setY(n->y() + T);

    const Tints t = tints(QStringLiteral("headerbar_main_color"));
    if (const auto c = t.controls()) {
        if (close)
            tint(*close, c);
        if (block)
            tint(*block, c);
        if (label)
            label->setTextColor(*c);
    }

    loadIcon(QStringLiteral("headerbar_icon_close"), close);
    if (block) {
        const Conf* conf = app().get<Conf>();
        const Record params = conf ? conf->Params : Record();
        const std::weak_ptr<Node> self = weak_from_this();
        // State 1 takes the plain icon, any other state the "_sel" one. The paths come from the
        // captured copy of the parameters, so Conf is not read again when a state is built.
        block->setLoader([this, self, params](int state, const NodePtr& holder) {
            Loaders* loaders = app().get<Loaders>();
            const QString path =
                params.str(state == 1 ? QStringLiteral("tutorial_blockthis_icon") : QStringLiteral("tutorial_blockthis_icon_sel"));
            if (self.expired() || !loaders || path.isEmpty())
                return;
            const QRectF box = holder->bounds();
            loaders->loadImage(serverUrl(path), 0.5, holder, box.width(), box.height());
        });
    }

    // Also while the page hides it: the back key stays a way out of a tutorial whose
    // pages never came.
    onTap(backBtn, [this] { leaveScreen(true); });
    onTap(blockBtn, [this] { toggleBlock(); });
}

void HeaderBar_tutorial::toggleBlock()
{
    const auto block = blockToggle();
    if (!block)
        return;
    feedback();
    const QString id = datas().str(QStringLiteral("targetViewId"));
    Datas* d = app().get<Datas>();
    // The toggle flips even without Datas; the change is then shown but not passed on.
    if (block->state() == 1) {
        block->setState(2);
        if (d)
            d->lockTutorial(id);
    } else {
        block->setState(1);
        if (d)
            d->unlockTutorial(id);
    }
}

void HeaderBar_tutorial::hideControls()
{
    for (const char* n : {"closeContainer", "blockContainer", "backBtn", "blockBtn"})
        if (const NodePtr c = child(QString::fromLatin1(n)))
            c->setVisible(false);
}

void HeaderBar_tutorial::revealControls()
{
    for (const char* n : {"closeContainer", "blockContainer"})
        if (const NodePtr c = child(QString::fromLatin1(n))) {
            // A tween still running from followPage would go on writing alpha and scale over the
            // start values set here.
            app().tweens().killTweensOf(c.get());
            c->setAlpha(0);
            c->setScale(0.5);
            c->setVisible(true);
        }
}

void HeaderBar_tutorial::followPage(const Record& page)
{
    followPage(page.flag(QStringLiteral("tutorial_close")), page.flag(QStringLiteral("tutorial_block")));
}

void HeaderBar_tutorial::followPage(bool close, bool block)
{
    showControl(child(QStringLiteral("closeContainer")), child(QStringLiteral("backBtn")), close);
    // A page's wish to show the toggle is not enough: a tutorial that is not lockable keeps it
    // hidden on each page.
    showControl(child(QStringLiteral("blockContainer")), child(QStringLiteral("blockBtn")), block && lockable());
}

void HeaderBar_tutorial::showControl(const NodePtr& control, const NodePtr& area, bool on)
{
    // The tap area switches at once while the control is still animating, so a control that is
    // fading out no longer takes taps.
    if (area)
        area->setVisible(on);
    if (!control)
        return;
    // Needed before growing, as layout leaves the container invisible. When switched off it stays
    // visible and simply ends at alpha 0 and half size, ready to grow again.
    if (on)
        control->setVisible(true);
    TweenVars vars;
    vars.to = {{QStringLiteral("alpha"), on ? 1.0 : 0.0},
               {QStringLiteral("scaleX"), on ? 1.0 : 0.5},
               {QStringLiteral("scaleY"), on ? 1.0 : 0.5}};
    // Back.easeOut overshoots full size before settling; Back.easeIn swells slightly before
    // shrinking.
    vars.easeNamed(on ? QStringLiteral("Back.easeOut") : QStringLiteral("Back.easeIn"));
    app().tweens().to(control, ControlSeconds, std::move(vars));
}

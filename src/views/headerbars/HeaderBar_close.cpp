/*
 * Places a close control at the left and an optional icon at the right, tints and loads their
 * images, and makes a separate, larger area take the tap that leaves the screen.
 */
#include "views/headerbars/HeaderBar_close.h"

HeaderBar_close::HeaderBar_close(Initialize& app) : HeaderBar(app, QStringLiteral("HeaderBar_close")) {}

void HeaderBar_close::layout()
{
    const double I = indent();
    const double T = topInset();
    const NodePtr close = child(QStringLiteral("closeContainer"));
    const NodePtr backBtn = child(QStringLiteral("backBtn"));
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    if (close)
        close->setPosition(I, I + T);
    if (backBtn && close) {
        backBtn->setPosition(0, T);
        // A 40 by 40 control with an indent of 10 gets an area 50 wide and 60 high: one indent
        // spare at the left, above and below, none at the right.
        backBtn->setWidth(close->width() + I);
        backBtn->setHeight(close->height() + 2 * I);
    }
    if (icon)
        icon->setPosition(rowWidth() - icon->width() - I, I + T);

    if (close)
        tint(*close, tints(QStringLiteral("headerbar_main_color")).controls());
    placeBackgroundImage();
    loadIcon(QStringLiteral("headerbar_icon_close"), close);
    loadScreenIcon(icon);

    // backHidden() is asked at each tap, not once at layout.
    onTap(backBtn, [this] {
        if (!backHidden())
            leaveScreen(true);
    });
}

/*
 * Fills a stage with a fixed sample scene: a header bar, three tiles that toggle a tint when
 * clicked, and a sixty-row list that a pointer drags inside a clipped window. Lengths are
 * multiples of a base unit, one four-hundredth of the stage width, so the layout scales with the
 * width. The listeners run long after the function has returned, so they capture weak node
 * references and a shared drag position, not locals by reference.
 */
#include "TestStage.h"

#include "display/InputEvents.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace {
QImage checker(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Integer division: 64 gives cells of 8 pixels and fills the image. A size that is not a
    // multiple of 8 would leave a strip at the right and bottom unpainted, and a new QImage starts
    // uninitialised.
    const int cell = size / 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.fillRect(x * cell, y * cell, cell, cell, (x + y) % 2 ? QColor(250, 200, 40) : QColor(30, 60, 140));
    return img;
}
} // namespace

void buildTestStage(Stage& stage)
{
    const double w = stage.stageWidth();
    const double h = stage.stageHeight();
    const double u = w / 400.0; // base units, as the views lay out
    stage.setBackground(QColor(245, 245, 245));
    stage.setTouchEnabled(true);

    auto bar = Node::create(QStringLiteral("headerBar"));
    bar->graphics().beginFill(QColor(200, 16, 46));
    bar->graphics().drawRect(0, 0, w, 120 * u);
    auto shadow = bar->addChild(Node::create(QStringLiteral("shadow")));
    shadow->graphics().beginGradientFill({{0, Qt::black, 0.35}, {1, Qt::black, 0}}, 90);
    shadow->graphics().drawRect(0, 120 * u, w, 8 * u);
    auto dot = bar->addChild(Node::create(QStringLiteral("dot")));
    dot->graphics().beginFill(Qt::white, 0.9);
    dot->graphics().drawCircle(40 * u, 60 * u, 18 * u);
    stage.addChild(bar);

    // Tiles: tap to toggle a tint; the first holds a bitmap.
    const QImage pic = checker(64);
    for (int i = 0; i < 3; ++i) {
        auto tile = Node::create(QStringLiteral("tile%1").arg(i));
        tile->graphics().beginFill(QColor(255, 255, 255));
        tile->graphics().lineStyle(2 * u, QColor(180, 180, 180));
        tile->graphics().drawRoundRect(0, 0, 110 * u, 110 * u, 24 * u);
        if (i == 0)
            tile->graphics().drawBitmap(pic, QRectF(15 * u, 15 * u, 80 * u, 80 * u));
        else {
            tile->graphics().noLine();
            tile->graphics().beginFill(i == 1 ? QColor(0, 150, 80) : QColor(40, 90, 200), i == 1 ? 1 : 0.5);
            tile->graphics().drawEllipse(20 * u, 20 * u, 70 * u, 70 * u);
        }
        // Left edges fall at 15, 142 and 269 units; with a width of 110 the last tile ends at 379
        // of 400.
        tile->setPosition((15 + i * 127) * u, 145 * u);
        // The tile holds this listener, so capturing the shared pointer itself would make a cycle
        // that keeps the tile alive.
        std::weak_ptr<Node> weak = tile;
        tile->addListener(PointerEvents::Click, [weak](Event&) {
            if (auto t = weak.lock())
                t->setTint(QColor(200, 16, 46), t->tintAmount() > 0 ? 0 : 0.6);
        });
        stage.addChild(tile);
    }

    // A list in a scroll window, dragged by the pointer.
    const double top = 275 * u;
    auto window = Node::create(QStringLiteral("listWindow"));
    window->setY(top);
    auto list = window->addChild(Node::create(QStringLiteral("list")));
    const double rowH = 72 * u;
    for (int i = 0; i < 60; ++i) {
        auto row = Node::create(QStringLiteral("row%1").arg(i));
        row->graphics().beginFill(i % 2 ? QColor(255, 255, 255) : QColor(250, 250, 250));
        row->graphics().drawRect(0, 0, w, rowH);
        row->graphics().beginFill(QColor::fromHsv((i * 23) % 360, 160, 220));
        row->graphics().drawRoundRect(15 * u, 12 * u, 48 * u, 48 * u, 12 * u);
        row->graphics().lineStyle(1 * u, QColor(220, 220, 220));
        // The line's centre is half a unit above the row's bottom edge, so a stroke one unit wide
        // stays inside the row and the next row does not paint over it.
        row->graphics().drawLine(0, rowH - 0.5 * u, w, rowH - 0.5 * u);
        row->setY(i * rowH);
        list->addChild(row);
    }
    window->setScrollRect(QRectF(0, 0, w, h - top));
    stage.addChild(window);

    // Holds the pointer's last stage y. Down and Move share it, and it lives as long as either
    // listener does.
    auto drag = std::make_shared<double>(0);
    std::weak_ptr<Node> weakList = list;
    // The list's furthest position upwards, where its last row meets the window's bottom. It is
    // worked out once, so the rows must be in by now. The limit of 0 covers a list shorter than
    // the window, because std::clamp needs its lower bound not to exceed the upper.
    const double minY = std::min(0.0, (h - top) - list->height());
    list->addListener(PointerEvents::Down, [drag](Event& e) { *drag = PointerEvent::from(e)->stagePos().y(); });
    list->addListener(PointerEvents::Move, [drag, weakList, minY](Event& e) {
        auto l = weakList.lock();
        const double y = PointerEvent::from(e)->stagePos().y();
        if (!l)
            return;
        // Moves by the distance since the last event, then holds the list within its range: at
        // -10, a move of 30 downwards stops at 0.
        l->setY(std::clamp(l->y() + y - *drag, minY, 0.0));
        *drag = y;
    });
}

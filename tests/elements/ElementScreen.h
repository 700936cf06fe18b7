#pragma once

#include "support/ScreenApp.h"

#include "Startup/Effects.h"
#include "Startup/ElementView.h"
#include "display/TextField.h"
#include "views/elements/LinkElement.h"

#include <QStringList>

#include <memory>

// A ScreenApp whose home screen shows the elements a test gives, with the debug
// messages kept. Element views are named "element-" + their id on the content area.
//
//   ElementScreen e;
//   e.home(R"([{"id": "1", "type": "1", "link_params": {"layout": "LinkRow"}, ...}])");
//   auto row = e.link("1");
struct ElementScreen {
    static FakePlatformOptions device(const char* name) { return ScreenApp::device(name); }

    explicit ElementScreen(const FakePlatformOptions& options = {}) : t(options)
    {
        t.app->create<Effects>();
        t.params(R"({"tap_time": "250", "default_indent": "10", "content_animation_time": "0.3"})");
        t.app->setDebugHook([this](const QString&, const QString& text) { debugs << text; });
    }

    // Element records as the screen answer lists them.
    static QByteArray list(std::initializer_list<QJsonObject> elements)
    {
        QJsonArray a;
        for (const QJsonObject& e : elements)
            a.append(e);
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }

    ContentContainer& home(const char* elements)
    {
        t.answerScreen("home", elements);
        t.openHome();
        return *screen()->contentContainer;
    }
    ScreenPtr screen() const { return t.screens->current(); }
    NodePtr element(const QString& id) const
    {
        const ScreenPtr s = screen();
        return s ? s->contentContainer->child(QStringLiteral("element-") + id) : nullptr;
    }
    std::shared_ptr<LinkElement> link(const QString& id) const
    {
        return std::dynamic_pointer_cast<LinkElement>(element(id));
    }
    std::shared_ptr<TextField> text(const NodePtr& view, const char* name) const
    {
        return std::dynamic_pointer_cast<TextField>(view->child(QLatin1String(name)));
    }
    double templateHeight(const char* name) const { return t.factory->templates().find(QLatin1String(name))->height; }
    // The authored size of a template's child (an icon box grows a little once its
    // image is in, by the image's pixel rounding).
    QSizeF authored(const char* templateName, const char* childName) const
    {
        for (const TemplateNode& n : t.factory->templates().find(QLatin1String(templateName))->children)
            if (n.name == QLatin1String(childName))
                return {n.width, n.height};
        return {};
    }
    // A touch on the view's tap area held for `ms`.
    void touch(const NodePtr& view, qint64 ms)
    {
        const QPointF p = view->child(QStringLiteral("CTA_button"))->boundsIn(nullptr).center();
        t.stage->touchBegin(1, p, t.clock.nowMs());
        t.clock.advance(ms);
        t.stage->touchEnd(1, p, t.clock.nowMs());
    }
    bool debugSaid(const QString& part) const { return debugs.join(QLatin1Char('\n')).contains(part); }

    ScreenApp t;
    QStringList debugs;
};

// An element view of no look of its own: a transparent box of its template's size,
// for element classes that other issues build.
class StandInElement : public Node, public ElementView {
public:
    explicit StandInElement(double h = 10)
    {
        graphics().beginFill(Qt::black, 0);
        graphics().drawRect(0, 0, 10, h);
        graphics().endFill();
    }
};

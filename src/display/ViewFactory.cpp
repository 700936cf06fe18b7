/*
 * Turns a class name into a tree of nodes. make() gets the root from a creator or as a plain node,
 * and fill() passes the template's children to buildChildren(), which calls build() for each spec;
 * build() goes back into buildChildren() for containers and two-state views and into make() for
 * instances. A child that cannot be made is left out while its siblings are still built.
 */
#include "display/ViewFactory.h"

#include "display/TextField.h"
#include "display/TwoStateView.h"

namespace {
// Instances nest at most this deep (the registry refuses cycles; this also stops any
// that slip past it).
constexpr int kMaxDepth = 24;

QColor rgb(quint32 c, double alpha = 1)
{
    // The top byte of the colour is replaced, so 0x12FF8000 becomes 0xFFFF8000; opacity comes from
    // `alpha` alone.
    QColor q = QColor::fromRgb(QRgb(0xFF000000u | (c & 0xFFFFFFu)));
    q.setAlphaF(float(alpha));
    return q;
}
} // namespace

ViewFactory::ViewFactory(const Fonts& fonts, const TemplateRegistry& templates, DebugFn debug)
    : fonts_(fonts), templates_(templates), debug_(std::move(debug))
{
}

void ViewFactory::registerView(const QString& className, Creator creator)
{
    creators_.insert(className, std::move(creator));
}

bool ViewFactory::knows(const QString& className) const
{
    return creators_.contains(className) || templates_.contains(className);
}

NodePtr ViewFactory::create(const QString& className) { return make(className, 0); }

NodePtr ViewFactory::make(const QString& className, int depth)
{
    // Depth counts nested instances, not containers: create() starts at 0, 24 is still built and
    // 25 is refused.
    if (depth > kMaxDepth) {
        report(QStringLiteral("view \"%1\": templates nest too deep").arg(className));
        return nullptr;
    }
    const Template* t = templates_.find(className);
    NodePtr view;
    if (const auto it = creators_.constFind(className); it != creators_.constEnd()) {
        view = (*it)();
        if (!view) {
            report(QStringLiteral("view \"%1\" could not be created").arg(className));
            return nullptr;
        }
    } else if (t) {
        view = Node::create();
    } else {
        report(QStringLiteral("unknown view class \"%1\"").arg(className));
        return nullptr;
    }
    // A name the creator has already given is kept.
    if (view->name().isEmpty())
        view->setName(className);
    if (t)
        fill(*view, *t, depth);
    // A creator's two-state view may get its holders only in fill(), so their visibility is
    // settled after it.
    if (auto* two = dynamic_cast<TwoStateView*>(view.get()))
        two->refresh();
    return view;
}

bool ViewFactory::applyTemplate(Node& view, const QString& templateName)
{
    const Template* t = templates_.find(templateName);
    if (!t) {
        report(QStringLiteral("unknown template \"%1\"").arg(templateName));
        return false;
    }
    fill(view, *t, 0);
    return true;
}

void ViewFactory::fill(Node& view, const Template& t, int depth)
{
    // With a registration point of (10, 5), a child at (30, 20) lands at (20, 15), which puts that
    // point on the view's origin.
    buildChildren(view, t.children, -t.registration, depth);
}

void ViewFactory::buildChildren(Node& parent, const std::vector<TemplateNode>& children, QPointF shift, int depth)
{
    // Holds this level's named nodes only; of two with the same name the later one replaces the
    // earlier.
    QHash<QString, NodePtr> built;
    for (const TemplateNode& spec : children) {
        NodePtr n = build(spec, depth);
        if (!n)
            continue;
        // Added to the position build() has set, so the shift has to come after it.
        n->setPosition(n->x() + shift.x(), n->y() + shift.y());
        parent.addChild(n);
        if (!spec.name.isEmpty())
            built.insert(spec.name, n);
    }
    // Masks name siblings, so they are set once all of them stand.
    for (const TemplateNode& spec : children) {
        if (spec.mask.isEmpty())
            continue;
        const NodePtr n = built.value(spec.name);
        const NodePtr mask = built.value(spec.mask);
        // A node that was not built is passed over; one that stands without its mask is reported
        // and stays unmasked.
        if (n && (!mask || !n->setMask(mask)))
            report(QStringLiteral("\"%1\": mask \"%2\" could not be set").arg(spec.name, spec.mask));
    }
}

NodePtr ViewFactory::build(const TemplateNode& s, int depth)
{
    const QPointF reg = s.registration;
    // Puts the registration point at the node's origin: 100 by 40 with (50, 20) runs from (-50,
    // -20) to (50, 20).
    const QRectF box(-reg.x(), -reg.y(), s.width, s.height);
    NodePtr n;
    switch (s.kind) {
    case TemplateKind::Container:
        n = Node::create(s.name);
        buildChildren(*n, s.children, -reg, depth);
        break;
    case TemplateKind::Rect:
        n = Node::create(s.name);
        n->graphics().beginFill(rgb(s.fill), s.fillAlpha);
        n->graphics().drawRect(box.x(), box.y(), box.width(), box.height());
        break;
    case TemplateKind::RoundRect:
        n = Node::create(s.name);
        n->graphics().beginFill(rgb(s.fill), s.fillAlpha);
        n->graphics().drawRoundRect(box.x(), box.y(), box.width(), box.height(), s.corner, s.cornerY);
        break;
    case TemplateKind::Ellipse:
        n = Node::create(s.name);
        n->graphics().beginFill(rgb(s.fill), s.fillAlpha);
        n->graphics().drawEllipse(box.x(), box.y(), box.width(), box.height());
        break;
    case TemplateKind::Gradient: {
        n = Node::create(s.name);
        std::vector<GradientStop> stops;
        // Each stop keeps its opacity in its own field, so its colour stays opaque.
        for (const TemplateStop& st : s.stops)
            stops.push_back({st.position, rgb(st.color), st.alpha});
        n->graphics().beginGradientFill(std::move(stops), s.angle);
        n->graphics().drawRect(box.x(), box.y(), box.width(), box.height());
        break;
    }
    case TemplateKind::BitmapHolder:
        // A transparent box: it gives the holder its size until an image arrives.
        n = Node::create(s.name);
        n->graphics().beginFill(Qt::black, 0);
        n->graphics().drawRect(box.x(), box.y(), box.width(), box.height());
        break;
    case TemplateKind::Text: {
        auto tf = TextField::create(fonts_, s.name);
        // A text field's box starts at its origin: the registration point only places
        // it. Placed first, so auto-sizing around the centre or right keeps that anchor.
        tf->setPosition(s.x - reg.x(), s.y - reg.y());
        tf->setDefaultTextFormat(s.format);
        tf->setMultiline(s.multiline);
        tf->setWordWrap(s.wordWrap);
        tf->setWidth(s.width);
        tf->setHeight(s.height);
        tf->setAutoSize(s.autoSize);
        tf->setDisplayAsPassword(s.password);
        if (s.input)
            tf->setType(TextFieldType::Input);
        if (s.html)
            tf->setHtmlText(s.text);
        else if (!s.text.isEmpty())
            tf->setText(s.text);
        n = tf;
        break;
    }
    case TemplateKind::TwoState: {
        auto two = TwoStateView::create(s.name);
        buildChildren(*two, s.children, -reg, depth);
        two->refresh();
        n = two;
        break;
    }
    case TemplateKind::Instance:
        // The one place where depth grows, which is what ends a chain of templates that contain
        // each other.
        n = make(s.templateName, depth + 1);
        if (!n)
            return nullptr;
        // make() may have named the view after its class; the spec's name takes precedence.
        if (!s.name.isEmpty())
            n->setName(s.name);
        break;
    }
    // Text already stands at its place less the registration point; setting it again would lose
    // that offset and the auto-size anchor.
    if (s.kind != TemplateKind::Text)
        n->setPosition(s.x, s.y);
    // An instance's content comes from its own template, so a positive size here is put on the
    // finished view; 0 leaves that dimension as it is.
    if (s.kind == TemplateKind::Instance) {
        if (s.width > 0)
            n->setWidth(s.width);
        if (s.height > 0)
            n->setHeight(s.height);
    }
    // From here on only values that differ from the defaults are applied, so an instance keeps
    // what its creator set: a spec alpha of 1 does not reset a view made at 0.5.
    if (s.scaleX != 1)
        n->setScaleX(s.scaleX);
    if (s.scaleY != 1)
        n->setScaleY(s.scaleY);
    if (s.alpha != 1)
        n->setAlpha(s.alpha);
    if (!s.visible)
        n->setVisible(false);
    if (!s.mouseEnabled)
        n->setMouseEnabled(false);
    return n;
}

void ViewFactory::report(const QString& message) const
{
    // The callback is optional, and calling an empty std::function would throw.
    if (debug_)
        debug_(message);
}

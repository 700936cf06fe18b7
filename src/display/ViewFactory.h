#pragma once

#include "display/Fonts.h"
#include "display/Node.h"
#include "display/Templates.h"

#include <QHash>

#include <functional>

// Creates views by the class name the server gives ("HeaderBar_" + type, a layout +
// "_ItemListRow", an item view + "_item", element layouts such as "LinkRow"). A name
// is looked up in a fixed registry of view classes and in the templates, never turned
// into a path or code: a registered class is made by its creator and then filled with
// the template of the same name when there is one; a template without a class gives a
// plain view holding it; anything else gives a debug message and no view.
class ViewFactory {
public:
    using Creator = std::function<NodePtr()>;
    using DebugFn = std::function<void(const QString& message)>;

    ViewFactory(const Fonts& fonts, const TemplateRegistry& templates, DebugFn debug = {});

    void registerView(const QString& className, Creator creator);
    template <class View>
    void registerView(const QString& className)
    {
        registerView(className, [] { return std::make_shared<View>(); });
    }
    // A view made from one argument kept by reference (the application instance).
    template <class View, class Arg>
    void registerView(const QString& className, Arg& arg)
    {
        Arg* a = &arg;
        registerView(className, [a] { return std::make_shared<View>(*a); });
    }
    // The same, filled first with the children of `sharedTemplate` (views that share
    // one template), then with the template of its own name when there is one.
    template <class View, class Arg>
    void registerView(const QString& className, Arg& arg, const QString& sharedTemplate)
    {
        Arg* a = &arg;
        registerView(className, [this, a, sharedTemplate] {
            auto view = std::make_shared<View>(*a);
            applyTemplate(*view, sharedTemplate);
            return view;
        });
    }
    bool hasClass(const QString& className) const { return creators_.contains(className); }
    // Whether create() would give a view.
    bool knows(const QString& className) const;

    // The view, named after its class, with its template's children; nullptr (and a
    // debug message) for an unknown name.
    NodePtr create(const QString& className);
    template <class View>
    std::shared_ptr<View> createAs(const QString& className)
    {
        return std::dynamic_pointer_cast<View>(create(className));
    }

    // Adds the children of a template to a view (views that are built in code can take
    // a template this way). False, with a debug message, when there is none.
    bool applyTemplate(Node& view, const QString& templateName);

    const Fonts& fonts() const { return fonts_; }
    const TemplateRegistry& templates() const { return templates_; }
    void setDebug(DebugFn debug) { debug_ = std::move(debug); }

private:
    NodePtr make(const QString& className, int depth);
    void fill(Node& view, const Template& t, int depth);
    NodePtr build(const TemplateNode& spec, int depth);
    void buildChildren(Node& parent, const std::vector<TemplateNode>& children, QPointF shift, int depth);
    void report(const QString& message) const;

    const Fonts& fonts_;
    const TemplateRegistry& templates_;
    DebugFn debug_;
    QHash<QString, Creator> creators_;
};

#pragma once

#include "display/TextFormat.h"

#include <QHash>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Authored view templates: one JSON file per template class, describing its named
// children. Our own files, so the reader is strict: an unknown key, kind or value is
// an error that names the file and the child.
//
// A template:
//   { "name": "rowDivider", "width": 400, "height": 1, "registration": "center",
//     "children": [ ... ] }
// A child (every key but "kind" optional):
//   { "name": "TitleTF", "kind": "text", "x": 0, "y": 0, "width": 100, "height": 20,
//     "registration": "topLeft" | "center" | ... | [rx, ry],
//     "alpha": 1, "visible": true, "scaleX": 1, "scaleY": 1, "mouseEnabled": true,
//     "mask": "circle_mask", ... kind keys ... }
// "mask" names a sibling whose shape clips this child (the sibling is then not drawn
// itself; its fill and alpha don't matter). A sibling masks one child at most, and a
// mask has no mask of its own.
// Kinds and their keys:
//   container     "children"
//   rect          "fill" "#RRGGBB", "fillAlpha" 0..1 (0 makes a transparent holder or tap area)
//   roundRect     as rect, plus "corner" (ellipse width of the corners), "cornerY"
//   ellipse       as rect: the ellipse inside the box (a circle in a square box)
//   gradient      "stops": [{"position": 0..1, "color": "#RRGGBB", "alpha": 0..1}], "angle" degrees
//   bitmapHolder  a transparent box of width x height that an image is loaded into
//   text          "format": {"font","size","color","bold","italic","underline","leading",
//                 "letterSpacing","leftMargin","align"}, "autoSize": "none|left|center|right",
//                 "wordWrap", "multiline", "html", "text", "input" (an input field, plain
//                 text), "password" (draws bullets)
//   twoState      "states": [state 1 child, state 2 child]
//   instance      "template": another template's name
// Geometry: (x, y) is where the child's registration point sits in its parent; the
// child's box of width x height is drawn around it. The template's own registration
// point becomes the origin of the view.
enum class TemplateKind { Container, Rect, RoundRect, Ellipse, Gradient, BitmapHolder, Text, TwoState, Instance };

QString templateKindName(TemplateKind kind);

struct TemplateStop {
    double position = 0;
    quint32 color = 0;
    double alpha = 1;
};

enum class TextAutoSize { None, Left, Center, Right };
std::optional<TextAutoSize> textAutoSizeFromName(const QString& name);

struct TemplateNode {
    QString name;
    TemplateKind kind = TemplateKind::Container;
    double x = 0, y = 0;
    double width = 0, height = 0;
    QPointF registration;
    double alpha = 1;
    bool visible = true;
    double scaleX = 1, scaleY = 1;
    bool mouseEnabled = true;
    QString mask; // the sibling that masks this child, "" for none

    quint32 fill = 0;
    double fillAlpha = 1;
    double corner = 0;
    double cornerY = -1;
    std::vector<TemplateStop> stops;
    double angle = 0;

    TextFormat format;
    TextAutoSize autoSize = TextAutoSize::None;
    bool wordWrap = false;
    bool multiline = false;
    bool html = false;
    QString text;
    bool input = false;
    bool password = false;

    QString templateName;

    // Container children, or the two states of a two-state view.
    std::vector<TemplateNode> children;
};

struct Template {
    QString name;
    double width = 0, height = 0;
    QPointF registration;
    std::vector<TemplateNode> children;
    QString source; // the file it came from, for messages
};

// The templates of one app, by name.
class TemplateRegistry {
public:
    // Reads one template; nullopt and the reasons when it is not valid.
    static std::optional<Template> parse(const QByteArray& json, const QString& source, QStringList* errors);

    // Loads every *.json of a folder (a resource folder by default). Returns the
    // errors; valid templates are kept even when others fail. References between
    // templates are checked once everything is loaded.
    QStringList loadFolder(const QString& folder = QStringLiteral(":/assets/templates"));
    // Lists every *.json of a folder by its name; each is read when first asked for
    // (find, contains), its problems then go to `report`. The start reads only the
    // templates it shows; loadFolder checks them all.
    void indexFolder(const QString& folder = QStringLiteral(":/assets/templates"),
                     std::function<void(const QString&)> report = {});
    // Adds (or replaces) one template.
    void add(Template t);
    // Instances of missing templates and instance cycles (of the templates read).
    QStringList checkReferences() const;

    const Template* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    QStringList names() const;
    int size() const { return int(names().size()); }

private:
    // Reads and checks one file; nullopt (the reasons in `errors`) when it fails.
    static std::optional<Template> readFile(const QString& path, QStringList* errors);

    // Reading a listed file is no change a caller sees: both are mutable.
    mutable QHash<QString, std::shared_ptr<const Template>> templates_;
    mutable QHash<QString, QString> unread_; // listed, not yet read: name -> file
    std::function<void(const QString&)> report_;
};

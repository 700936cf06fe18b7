/*
 * Turns JSON text into Template values and keeps them by name. Parsing goes top-down: parse,
 * readChildren and readNode each hand problems to a shared error list and carry on with defaults,
 * so one pass can report several mistakes, and a template comes out only if that list stays empty.
 * The registry holds two maps that have no name in common, templates_ for what has been read and
 * unread_ for names with a file path. loadFolder reads a whole folder and then checks the
 * references; indexFolder only notes the paths, and find reads a file when its name is first asked
 * for.
 */
#include "display/Templates.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>

// These words are also the values of the "kind" key: kindFromName looks a word up by comparing it
// with them, so changing one here changes the file format. The empty result after the switch is
// reached only by a value outside the enum.
QString templateKindName(TemplateKind kind)
{
    switch (kind) {
    case TemplateKind::Container:
        return QStringLiteral("container");
    case TemplateKind::Rect:
        return QStringLiteral("rect");
    case TemplateKind::RoundRect:
        return QStringLiteral("roundRect");
    case TemplateKind::Ellipse:
        return QStringLiteral("ellipse");
    case TemplateKind::Gradient:
        return QStringLiteral("gradient");
    case TemplateKind::BitmapHolder:
        return QStringLiteral("bitmapHolder");
    case TemplateKind::Text:
        return QStringLiteral("text");
    case TemplateKind::TwoState:
        return QStringLiteral("twoState");
    case TemplateKind::Instance:
        return QStringLiteral("instance");
    }
    return {};
}

// The match is exact and case counts: "left" gives Left, while "Left" gives nullopt, which
// readNode reports as an error.
std::optional<TextAutoSize> textAutoSizeFromName(const QString& name)
{
    if (name == QLatin1String("none"))
        return TextAutoSize::None;
    if (name == QLatin1String("left"))
        return TextAutoSize::Left;
    if (name == QLatin1String("center"))
        return TextAutoSize::Center;
    if (name == QLatin1String("right"))
        return TextAutoSize::Right;
    return std::nullopt;
}

namespace {

std::optional<TemplateKind> kindFromName(const QString& n)
{
    // A new kind must be added to this list as well as to templateKindName; otherwise it has a
    // name but files that use it are refused as an unknown kind.
    for (TemplateKind k : {TemplateKind::Container, TemplateKind::Rect, TemplateKind::RoundRect, TemplateKind::Ellipse,
                           TemplateKind::Gradient, TemplateKind::BitmapHolder, TemplateKind::Text,
                           TemplateKind::TwoState, TemplateKind::Instance})
        if (templateKindName(k) == n)
            return k;
    return std::nullopt;
}

// Shared by template and child names: "row_1" matches, "1row" and "row-1" don't. The expression is
// built once, on the first call.
const QRegularExpression& namePattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

// Reads the members of one object, collecting errors under a path such as
// "LinkRow.json: children[2] (TitleTF)".
class Reader {
public:
    Reader(const QJsonObject& o, QString where, QStringList& errors) : o_(o), where_(std::move(where)), errors_(errors)
    {
    }

    void error(const QString& m) { errors_ << where_ + QStringLiteral(": ") + m; }
    bool has(const QString& k) const { return o_.contains(k); }
    // Marks the key as known even when its value later turns out to be wrong, so a bad value isn't
    // reported a second time as an unknown key. A missing key gives an undefined value, which
    // readChildren relies on.
    QJsonValue raw(const QString& k)
    {
        used_ << k;
        return o_.value(k);
    }

    // Both limits are inclusive and apply only to a value from the file; the fallback is returned
    // without a check. That lets width default to 0 and lets readNode decide which kinds need
    // more.
    double number(const QString& k, double fallback, std::optional<double> min = {}, std::optional<double> max = {})
    {
        if (!has(k))
            return fallback;
        const QJsonValue v = raw(k);
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            error(QStringLiteral("\"%1\" must be a number").arg(k));
            return fallback;
        }
        const double d = v.toDouble();
        if ((min && d < *min) || (max && d > *max)) {
            error(QStringLiteral("\"%1\" is out of range").arg(k));
            return fallback;
        }
        return d;
    }
    bool boolean(const QString& k, bool fallback)
    {
        if (!has(k))
            return fallback;
        const QJsonValue v = raw(k);
        if (!v.isBool()) {
            error(QStringLiteral("\"%1\" must be true or false").arg(k));
            return fallback;
        }
        return v.toBool();
    }
    QString text(const QString& k, const QString& fallback = {})
    {
        if (!has(k))
            return fallback;
        const QJsonValue v = raw(k);
        if (!v.isString()) {
            error(QStringLiteral("\"%1\" must be a text").arg(k));
            return fallback;
        }
        return v.toString();
    }
    quint32 colour(const QString& k, quint32 fallback)
    {
        if (!has(k))
            return fallback;
        static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        // For a value that is no string, text reports it and returns an empty string, which then
        // fails the pattern too, so such a value gives two messages.
        const QString t = text(k);
        if (!re.match(t).hasMatch()) {
            error(QStringLiteral("\"%1\" must be a colour \"#RRGGBB\"").arg(k));
            return fallback;
        }
        // "#FF8000" loses its hash and is read as hexadecimal FF8000, that is 16744448. The
        // pattern check has to come first, since toUInt gives 0 for unreadable digits, which would
        // pass for black.
        return t.mid(1).toUInt(nullptr, 16);
    }
    // "center" and the like, or [rx, ry], against a box of w x h.
    QPointF registration(double w, double h)
    {
        if (!has(QStringLiteral("registration")))
            return {};
        const QJsonValue v = raw(QStringLiteral("registration"));
        if (v.isArray()) {
            const QJsonArray a = v.toArray();
            // A pair is taken as it stands, in the units of the box and with no range check, so
            // the point may lie outside the box.
            if (a.size() == 2 && a[0].isDouble() && a[1].isDouble())
                return {a[0].toDouble(), a[1].toDouble()};
        } else if (v.isString()) {
            static const QHash<QString, QPointF> named = {
                {"topLeft", {0, 0}},       {"topCenter", {0.5, 0}},    {"topRight", {1, 0}},
                {"leftCenter", {0, 0.5}},  {"center", {0.5, 0.5}},     {"rightCenter", {1, 0.5}},
                {"bottomLeft", {0, 1}},    {"bottomCenter", {0.5, 1}}, {"bottomRight", {1, 1}},
            };
            const auto it = named.constFind(v.toString());
            // The table holds fractions of the box: "center" on a box of 400 x 1 gives (200, 0.5).
            // An unknown name falls through to the same error as a list of the wrong length.
            if (it != named.constEnd())
                return {it->x() * w, it->y() * h};
        }
        error(QStringLiteral("\"registration\" must be a named point or [x, y]"));
        return {};
    }
    // Must run after the last read of the object, because a key counts as unknown until some
    // reader method has asked for it. This also catches keys of another kind: "corner" on a rect
    // is an error, as only the roundRect case reads it.
    void checkUnused()
    {
        for (const QString& k : o_.keys())
            if (!used_.contains(k))
                error(QStringLiteral("unknown key \"%1\"").arg(k));
    }
    const QString& where() const { return where_; }

private:
    const QJsonObject& o_;
    QString where_;
    // The same list is passed down to nested readers, which is how a mistake deep in the tree
    // makes parse refuse the whole template.
    QStringList& errors_;
    QSet<QString> used_;
};

TextFormat readFormat(const QJsonObject& o, const QString& where, QStringList& errors)
{
    // Paths grow on the way down: a size of 900 in the format of TitleTF is reported as
    // LinkRow.json > TitleTF format: "size" is out of range. Keys left out keep the defaults of
    // TextFormat.
    Reader r(o, where + QStringLiteral(" format"), errors);
    TextFormat f;
    f.font = r.text(QStringLiteral("font"), f.font);
    f.size = r.number(QStringLiteral("size"), f.size, 1, 500);
    f.color = r.colour(QStringLiteral("color"), f.color);
    f.bold = r.boolean(QStringLiteral("bold"), f.bold);
    f.italic = r.boolean(QStringLiteral("italic"), f.italic);
    f.underline = r.boolean(QStringLiteral("underline"), f.underline);
    f.leading = r.number(QStringLiteral("leading"), f.leading);
    f.letterSpacing = r.number(QStringLiteral("letterSpacing"), f.letterSpacing);
    f.leftMargin = r.number(QStringLiteral("leftMargin"), f.leftMargin);
    if (r.has(QStringLiteral("align"))) {
        const auto a = textAlignFromName(r.text(QStringLiteral("align")));
        if (a)
            f.align = *a;
        else
            r.error(QStringLiteral("\"align\" must be left, center, right or justify"));
    }
    r.checkUnused();
    return f;
}

// Declared ahead because readNode and readChildren call each other, one level of the tree at a
// time.
std::vector<TemplateNode> readChildren(const QJsonValue& v, const QString& where, QStringList& errors);

// Returns a node even after errors, with defaults in place of the bad values, so that its siblings
// are still checked. The caller must look at the error list before using the result.
TemplateNode readNode(const QJsonObject& o, const QString& where, QStringList& errors)
{
    TemplateNode n;
    Reader r(o, where, errors);
    n.name = r.text(QStringLiteral("name"));
    // A child may go without a name, but a given name has to fit the pattern. The template's own
    // name in parse has no such exception.
    if (!n.name.isEmpty() && !namePattern().match(n.name).hasMatch())
        r.error(QStringLiteral("\"name\" must be an identifier"));
    const QString kind = r.text(QStringLiteral("kind"));
    // With an unknown kind the node stays a Container and is read as one. A misspelt "rectt" with
    // a "fill" therefore gives two errors, the unknown kind and the unknown key "fill".
    if (const auto k = kindFromName(kind))
        n.kind = *k;
    else
        r.error(kind.isEmpty() ? QStringLiteral("\"kind\" missing") : QStringLiteral("unknown kind \"%1\"").arg(kind));

    n.x = r.number(QStringLiteral("x"), 0);
    n.y = r.number(QStringLiteral("y"), 0);
    n.width = r.number(QStringLiteral("width"), 0, 0);
    n.height = r.number(QStringLiteral("height"), 0, 0);
    // Needs the width and height read just above, because a named point is scaled by them.
    n.registration = r.registration(n.width, n.height);
    n.alpha = r.number(QStringLiteral("alpha"), 1, 0, 1);
    n.visible = r.boolean(QStringLiteral("visible"), true);
    n.scaleX = r.number(QStringLiteral("scaleX"), 1);
    n.scaleY = r.number(QStringLiteral("scaleY"), 1);
    n.mouseEnabled = r.boolean(QStringLiteral("mouseEnabled"), true);
    n.mask = r.text(QStringLiteral("mask"));

    const bool sized = n.kind == TemplateKind::Rect || n.kind == TemplateKind::RoundRect
        || n.kind == TemplateKind::Ellipse || n.kind == TemplateKind::Gradient || n.kind == TemplateKind::BitmapHolder || n.kind == TemplateKind::Text;
    // Zero passes the range check above and is also the value when the key is missing, so both
    // cases are caught here for the kinds that draw a box. A container, twoState or instance may
    // have no size.
    if (sized && (n.width <= 0 || n.height <= 0))
        r.error(QStringLiteral("a %1 needs a width and a height above 0").arg(kind));

    switch (n.kind) {
    case TemplateKind::Container:
        n.children = readChildren(r.raw(QStringLiteral("children")), where, errors);
        break;
    case TemplateKind::RoundRect:
        n.corner = r.number(QStringLiteral("corner"), 0, 0);
        // Unlike "corner" this has no lower limit, so a file may also state the default of -1
        // itself.
        n.cornerY = r.number(QStringLiteral("cornerY"), -1);
        [[fallthrough]];
    case TemplateKind::Rect:
    case TemplateKind::Ellipse:
        n.fill = r.colour(QStringLiteral("fill"), 0);
        n.fillAlpha = r.number(QStringLiteral("fillAlpha"), 1, 0, 1);
        break;
    case TemplateKind::Gradient: {
        n.angle = r.number(QStringLiteral("angle"), 0);
        const QJsonValue stops = r.raw(QStringLiteral("stops"));
        // This only records the error. A value that is no list converts to an empty array, so the
        // loop below then has nothing to do.
        if (!stops.isArray() || stops.toArray().size() < 2)
            r.error(QStringLiteral("\"stops\" must list at least two stops"));
        int i = 0;
        for (const QJsonValue& s : stops.toArray()) {
            Reader sr(s.toObject(), where + QStringLiteral(" stops[%1]").arg(i++), errors);
            if (!s.isObject())
                sr.error(QStringLiteral("a stop must be an object"));
            TemplateStop stop;
            stop.position = sr.number(QStringLiteral("position"), 0, 0, 1);
            stop.color = sr.colour(QStringLiteral("color"), 0);
            stop.alpha = sr.number(QStringLiteral("alpha"), 1, 0, 1);
            sr.checkUnused();
            n.stops.push_back(stop);
        }
        break;
    }
    case TemplateKind::BitmapHolder:
        break;
    case TemplateKind::Text: {
        if (r.has(QStringLiteral("format"))) {
            const QJsonValue f = r.raw(QStringLiteral("format"));
            if (f.isObject())
                n.format = readFormat(f.toObject(), where, errors);
            else
                r.error(QStringLiteral("\"format\" must be an object"));
        }
        // A value of the wrong type also comes back as "none", so it is reported once, by text,
        // and not again below.
        const QString autoSize = r.text(QStringLiteral("autoSize"), QStringLiteral("none"));
        if (const auto a = textAutoSizeFromName(autoSize))
            n.autoSize = *a;
        else
            r.error(QStringLiteral("\"autoSize\" must be none, left, center or right"));
        n.wordWrap = r.boolean(QStringLiteral("wordWrap"), false);
        n.multiline = r.boolean(QStringLiteral("multiline"), false);
        n.html = r.boolean(QStringLiteral("html"), false);
        n.text = r.text(QStringLiteral("text"));
        n.input = r.boolean(QStringLiteral("input"), false);
        n.password = r.boolean(QStringLiteral("password"), false);
        if (n.input && n.html)
            r.error(QStringLiteral("an input field holds plain text, not \"html\""));
        break;
    }
    case TemplateKind::TwoState: {
        // The states go through readChildren, so the rules for sibling names and masks hold for
        // them too, and they keep the order of the list. A missing "states" gives an empty list
        // and fails the count.
        n.children = readChildren(r.raw(QStringLiteral("states")), where + QStringLiteral(" states"), errors);
        if (n.children.size() != 2)
            r.error(QStringLiteral("a twoState needs exactly two \"states\""));
        break;
    }
    case TemplateKind::Instance:
        // Only the presence of a name is checked here: one file can't tell which other templates
        // exist. checkReferences does that across the registry.
        n.templateName = r.text(QStringLiteral("template"));
        if (n.templateName.isEmpty())
            r.error(QStringLiteral("an instance needs a \"template\""));
        break;
    }
    r.checkUnused();
    return n;
}

std::vector<TemplateNode> readChildren(const QJsonValue& v, const QString& where, QStringList& errors)
{
    std::vector<TemplateNode> out;
    // A missing key means no children and is no error; an explicit null is not undefined and is
    // refused as no list.
    if (v.isUndefined())
        return out;
    if (!v.isArray()) {
        errors << where + QStringLiteral(": \"children\" must be a list");
        return out;
    }
    QSet<QString> names;
    int i = 0;
    for (const QJsonValue& c : v.toArray()) {
        const QString at = where + QStringLiteral(" > [%1]").arg(i++);
        if (!c.isObject()) {
            errors << at + QStringLiteral(": a child must be an object");
            continue;
        }
        // The name is looked up ahead of readNode because the path in the child's messages is
        // built from it. A missing name, or one that is no string, leaves the index, as in ">
        // [2]".
        const QString name = c.toObject().value(QStringLiteral("name")).toString();
        TemplateNode n = readNode(c.toObject(), name.isEmpty() ? at : where + QStringLiteral(" > ") + name, errors);
        if (!n.name.isEmpty()) {
            if (names.contains(n.name))
                errors << where + QStringLiteral(": two children named \"%1\"").arg(n.name);
            names.insert(n.name);
        }
        out.push_back(std::move(n));
    }
    // Masks name siblings; the display tree takes a mask for one node at a time and
    // no mask for a mask.
    QHash<QString, QString> maskedBy;
    // Runs after all siblings are read, since a mask may stand later in the list than the child it
    // clips.
    for (const TemplateNode& n : out) {
        if (n.mask.isEmpty())
            continue;
        const QString at = where + QStringLiteral(" > ") + (n.name.isEmpty() ? QStringLiteral("[unnamed]") : n.name);
        if (n.mask == n.name)
            errors << at + QStringLiteral(": a child can't mask itself");
        else if (!names.contains(n.mask))
            errors << at + QStringLiteral(": \"mask\" names no sibling named \"%1\"").arg(n.mask);
        else if (maskedBy.contains(n.mask))
            errors << at + QStringLiteral(": \"%1\" masks more than one child").arg(n.mask);
        maskedBy.insert(n.mask, n.name);
    }
    // Needs its own pass, because maskedBy is complete only now. In the list M (mask K), A (mask
    // M), K, nothing shows that M is a mask until A has been seen. Unnamed children can't match,
    // as empty mask names are never inserted.
    for (const TemplateNode& n : out)
        if (!n.mask.isEmpty() && maskedBy.contains(n.name))
            errors << where + QStringLiteral(" > %1: a mask can't have a mask").arg(n.name);
    return out;
}

// Repeats are kept, so a template that uses the same missing template twice is reported twice.
void collectInstances(const std::vector<TemplateNode>& nodes, QStringList& out)
{
    for (const TemplateNode& n : nodes) {
        if (n.kind == TemplateKind::Instance)
            out << n.templateName;
        collectInstances(n.children, out);
    }
}

} // namespace

std::optional<Template> TemplateRegistry::parse(const QByteArray& json, const QString& source, QStringList* errorsOut)
{
    // Kept apart from the caller's list, which loadFolder shares between files: testing that one
    // for emptiness would refuse each file after the first bad one.
    QStringList errors;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        errors << source + QStringLiteral(": not a JSON object (%1)").arg(pe.errorString());
        if (errorsOut)
            *errorsOut << errors;
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Template t;
    t.source = source;
    Reader r(o, source, errors);
    t.name = r.text(QStringLiteral("name"));
    if (!namePattern().match(t.name).hasMatch())
        r.error(QStringLiteral("\"name\" must be an identifier"));
    t.width = r.number(QStringLiteral("width"), 0, 0);
    t.height = r.number(QStringLiteral("height"), 0, 0);
    t.registration = r.registration(t.width, t.height);
    t.children = readChildren(r.raw(QStringLiteral("children")), source, errors);
    r.checkUnused();
    if (!errors.isEmpty()) {
        if (errorsOut)
            *errorsOut << errors;
        return std::nullopt;
    }
    return t;
}

// Here `errors` must not be null, whereas parse accepts null.
std::optional<Template> TemplateRegistry::readFile(const QString& path, QStringList* errors)
{
    const QString file = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *errors << file + QStringLiteral(": cannot be read");
        return std::nullopt;
    }
    auto t = parse(f.readAll(), file, errors);
    // The file name has to match because indexFolder knows a template only by its file, and find
    // stores it under that name. A file "a.b.json" can never pass: its base name "a.b" has a dot,
    // which the name pattern doesn't allow.
    if (t && QFileInfo(file).completeBaseName() != t->name) {
        *errors << file + QStringLiteral(": holds template \"%1\"; the file must be named after it").arg(t->name);
        return std::nullopt;
    }
    return t;
}

QStringList TemplateRegistry::loadFolder(const QString& folder)
{
    QStringList errors;
    const QDir dir(folder);
    if (!dir.exists())
        return {folder + QStringLiteral(": no such folder")};
    // Sorted by name, so files are read and their errors listed in a steady order. A template
    // already held under the same name is replaced.
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        if (auto t = readFile(dir.filePath(file), &errors))
            add(std::move(*t));
    errors << checkReferences();
    return errors;
}

void TemplateRegistry::indexFolder(const QString& folder, std::function<void(const QString&)> report)
{
    // Each call replaces the earlier callback, also for files listed before and not yet read;
    // leaving it out silences their errors.
    report_ = std::move(report);
    const QDir dir(folder);
    if (!dir.exists()) {
        if (report_)
            report_(folder + QStringLiteral(": no such folder"));
        return;
    }
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString name = QFileInfo(file).completeBaseName();
        // A template already read or added wins over a file of the same name. Between two files
        // not yet read, the one indexed last wins.
        if (!templates_.contains(name))
            unread_.insert(name, dir.filePath(file));
    }
}

void TemplateRegistry::add(Template t)
{
    // Copied first, because the move below empties t.name before the map could use it as the key.
    const QString name = t.name;
    // Keeps the name out of both maps at once, or names() would list it twice. Replacing a
    // template ends the use of pointers that find returned for the old one.
    unread_.remove(name);
    templates_.insert(name, std::make_shared<const Template>(std::move(t)));
}

// Looks only at the maps and reads no file: a reference to a listed but unread template counts as
// known, and its own references aren't followed.
QStringList TemplateRegistry::checkReferences() const
{
    QStringList errors;
    QHash<QString, QStringList> uses;
    for (auto it = templates_.cbegin(); it != templates_.cend(); ++it) {
        QStringList refs;
        collectInstances((*it)->children, refs);
        for (const QString& ref : refs)
            if (!templates_.contains(ref) && !unread_.contains(ref))
                errors << (*it)->source + QStringLiteral(": instance of unknown template \"%1\"").arg(ref);
        uses.insert(it.key(), refs);
    }
    // Cycles: a depth-first walk with the templates on the current path.
    QSet<QString> done;
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& name) {
        if (done.contains(name))
            return;
        // Meeting a name on the current path closes a cycle, and the message starts where the
        // cycle does. With A using B, B using C and C using B, the path is A, B, C, so the text is
        // "B > C > B", without A.
        if (path.contains(name)) {
            errors << QStringLiteral("templates instance each other: %1").arg((path.mid(path.indexOf(name)) << name).join(" > "));
            return;
        }
        path << name;
        for (const QString& ref : uses.value(name))
            if (templates_.contains(ref))
                visit(ref);
        path.removeLast();
        // Marked only after its references are walked: marked earlier, a name met again on the
        // path would return at the first test and no cycle would be found. Once marked, a template
        // shared by several others isn't walked again.
        done.insert(name);
    };
    QStringList names = templates_.keys();
    // A hash gives its keys in no fixed order; sorting makes the cycle messages the same from run
    // to run.
    names.sort();
    for (const QString& n : names)
        visit(n);
    return errors;
}

// Though const, this can change both maps, and there is no lock here. It reads just the one file:
// templates that it instances stay unread until they are asked for themselves.
const Template* TemplateRegistry::find(const QString& name) const
{
    if (const auto it = templates_.constFind(name); it != templates_.constEnd())
        return it->get();
    const auto listed = unread_.constFind(name);
    if (listed == unread_.constEnd())
        return nullptr;
    // Copied because the erase invalidates the iterator. Erasing before the read means a bad file
    // is read and reported once; later calls return null straight away, and the name is gone from
    // names().
    const QString path = *listed;
    unread_.erase(listed);
    QStringList errors;
    std::optional<Template> t = readFile(path, &errors);
    for (const QString& e : errors)
        if (report_)
            report_(e);
    if (!t)
        return nullptr;
    // The map holds a shared pointer, so the returned address stays good when the hash grows and
    // moves its entries.
    return templates_.insert(name, std::make_shared<const Template>(std::move(*t))).value().get();
}

// Joining the keys gives no duplicates, since the two maps share no name. Listed files are
// included before anyone has read them, so a name here is no promise that find succeeds.
QStringList TemplateRegistry::names() const
{
    QStringList n = templates_.keys() + unread_.keys();
    n.sort();
    return n;
}

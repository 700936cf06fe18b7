/*
 * Turns simple HTML, or plain text, into the paragraphs and character formats of a QTextDocument.
 * Tokenizer cuts the markup into text and tags; Builder keeps a stack of open elements, each
 * starting from its parent's format, and inserts text at a single cursor in the format of the top
 * element. The end of a block only sets a flag, and the next text, line break or block opens the
 * new paragraph, so closing tags leave no empty paragraph at the end. The helpers after the
 * builder map a TextFormat to Qt's font, character and block formats for both kinds of input.
 */
#include "display/HtmlText.h"

#include "runtime/Json.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QFontMetricsF>

#include <cmath>
#include <optional>
#include <vector>

namespace HtmlText {

namespace {

// The names are looked up with their case, since "egrave" and "Egrave" are different letters. A
// name not listed stays in the text as written.
const QHash<QString, QChar>& namedEntities()
{
    // The common ones in editors' Italian texts, beside the XML five.
    static const QHash<QString, QChar> map = {
        {"amp", QChar('&')},       {"lt", QChar('<')},        {"gt", QChar('>')},        {"quot", QChar('"')},
        {"apos", QChar('\'')},     {"nbsp", QChar(0x00A0)},   {"agrave", QChar(0x00E0)}, {"aacute", QChar(0x00E1)},
        {"egrave", QChar(0x00E8)}, {"eacute", QChar(0x00E9)}, {"igrave", QChar(0x00EC)}, {"iacute", QChar(0x00ED)},
        {"ograve", QChar(0x00F2)}, {"oacute", QChar(0x00F3)}, {"ugrave", QChar(0x00F9)}, {"uacute", QChar(0x00FA)},
        {"Agrave", QChar(0x00C0)}, {"Egrave", QChar(0x00C8)}, {"Eacute", QChar(0x00C9)}, {"Igrave", QChar(0x00CC)},
        {"Ograve", QChar(0x00D2)}, {"Ugrave", QChar(0x00D9)}, {"ccedil", QChar(0x00E7)}, {"ntilde", QChar(0x00F1)},
        {"euro", QChar(0x20AC)},   {"copy", QChar(0x00A9)},   {"reg", QChar(0x00AE)},    {"trade", QChar(0x2122)},
        {"deg", QChar(0x00B0)},    {"laquo", QChar(0x00AB)},  {"raquo", QChar(0x00BB)},  {"lsquo", QChar(0x2018)},
        {"rsquo", QChar(0x2019)},  {"ldquo", QChar(0x201C)},  {"rdquo", QChar(0x201D)},  {"ndash", QChar(0x2013)},
        {"mdash", QChar(0x2014)},  {"hellip", QChar(0x2026)}, {"bull", QChar(0x2022)},   {"middot", QChar(0x00B7)},
    };
    return map;
}

// The no-break space is left out on purpose of the collapsing in Builder::text(): a run of
// "&nbsp;" keeps its width.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// For Text only `text` counts, with its entities already decoded; for tags, `name` and, when
// opening, `attrs`.
struct Token {
    enum Kind { Text, Open, Close };
    Kind kind = Text;
    QString name; // lower case
    QHash<QString, QString> attrs;
    QString text;
    bool selfClosing = false;
};

// Splits markup into text and tags. Comments, declarations and the contents of
// script and style elements are dropped; a "<" that starts no tag is text.
class Tokenizer {
public:
    explicit Tokenizer(const QString& s) : s_(s) {}

    // Gives the next token, false only at the end of the input. A Text token may be empty, as
    // after a dropped script, so the caller must cope with that.
    bool next(Token& t)
    {
        if (i_ >= s_.size())
            return false;
        t = Token();
        if (s_[i_] == QLatin1Char('<')) {
            if (s_.mid(i_, 4) == QLatin1String("<!--")) {
                const qsizetype end = s_.indexOf(QLatin1String("-->"), i_ + 4);
                // A comment that is never closed swallows the rest of the input; so does an
                // unclosed declaration below.
                i_ = end < 0 ? s_.size() : end + 3;
                return next(t);
            }
            if (i_ + 1 < s_.size() && (s_[i_ + 1] == QLatin1Char('!') || s_[i_ + 1] == QLatin1Char('?'))) {
                const qsizetype end = s_.indexOf(QLatin1Char('>'), i_);
                i_ = end < 0 ? s_.size() : end + 1;
                return next(t);
            }
            if (readTag(t))
                return true;
        }
        // Text up to the next "<" (a lone "<" counts as text).
        qsizetype end = s_.indexOf(QLatin1Char('<'), i_ + 1);
        if (end < 0)
            end = s_.size();
        // The search above starts one past the current character, so each call moves on even at a
        // "<" that is no tag: "a < b" comes as the two texts "a " and "< b".
        t.kind = Token::Text;
        t.text = decodeEntities(s_.mid(i_, end - i_));
        i_ = end;
        return true;
    }

private:
    // Reads the tag at i_ and moves i_ past its ">", or to the end of the input if there is none.
    bool readTag(Token& t)
    {
        qsizetype j = i_ + 1;
        bool closing = false;
        if (j < s_.size() && s_[j] == QLatin1Char('/')) {
            closing = true;
            ++j;
        }
        const qsizetype nameStart = j;
        while (j < s_.size() && (s_[j].isLetterOrNumber() && s_[j].unicode() < 128))
            ++j;
        // Refused before t or i_ is touched, so next() can still take the "<" as text.
        if (j == nameStart || !s_[nameStart].isLetter())
            return false;
        t.kind = closing ? Token::Close : Token::Open;
        t.name = s_.mid(nameStart, j - nameStart).toLower();
        // Attributes up to the closing ">", honouring quotes.
        while (j < s_.size() && s_[j] != QLatin1Char('>')) {
            if (isSpace(s_[j])) {
                ++j;
                continue;
            }
            if (s_[j] == QLatin1Char('/')) {
                t.selfClosing = true;
                ++j;
                continue;
            }
            const qsizetype an = j;
            while (j < s_.size() && !isSpace(s_[j]) && s_[j] != QLatin1Char('=') && s_[j] != QLatin1Char('>')
                   && s_[j] != QLatin1Char('/'))
                ++j;
            const QString attr = s_.mid(an, j - an).toLower();
            while (j < s_.size() && isSpace(s_[j]))
                ++j;
            QString value;
            if (j < s_.size() && s_[j] == QLatin1Char('=')) {
                ++j;
                while (j < s_.size() && isSpace(s_[j]))
                    ++j;
                if (j < s_.size() && (s_[j] == QLatin1Char('"') || s_[j] == QLatin1Char('\''))) {
                    const QChar q = s_[j];
                    const qsizetype end = s_.indexOf(q, j + 1);
                    // Without the closing quote the value runs to the end of the input, and the
                    // tag ends there with it.
                    const qsizetype stop = end < 0 ? s_.size() : end;
                    value = s_.mid(j + 1, stop - j - 1);
                    j = end < 0 ? s_.size() : end + 1;
                } else {
                    const qsizetype vs = j;
                    // A "/" does not end an unquoted value, so href=a/b is read whole.
                    while (j < s_.size() && !isSpace(s_[j]) && s_[j] != QLatin1Char('>'))
                        ++j;
                    value = s_.mid(vs, j - vs);
                }
            }
            // The first of two attributes with the same name wins, and one without "=" gets an
            // empty value. Entities are decoded only after the value is cut out, so a "&quot;"
            // inside can't end it early.
            if (!attr.isEmpty() && !t.attrs.contains(attr))
                t.attrs.insert(attr, decodeEntities(value));
            if (j == an) // nothing consumed: step over it
                ++j;
        }
        i_ = j < s_.size() ? j + 1 : s_.size();
        if (!closing && (t.name == QLatin1String("script") || t.name == QLatin1String("style"))) {
            // The content is skipped by a search for the end tag rather than read as tokens, so a
            // "<b>" inside a script opens nothing.
            const QString endTag = QStringLiteral("</") + t.name;
            const qsizetype end = s_.indexOf(endTag, i_, Qt::CaseInsensitive);
            if (end < 0) {
                i_ = s_.size();
            } else {
                const qsizetype gt = s_.indexOf(QLatin1Char('>'), end);
                i_ = gt < 0 ? s_.size() : gt + 1;
            }
            t.kind = Token::Text; // dropped whole
            t.text.clear();
            t.name.clear();
        }
        return true;
    }

    // A reference, not a copy: the markup must outlive the tokenizer.
    const QString& s_;
    qsizetype i_ = 0;
};

// Elements that have no closing tag. On the stack they would stay open and take in the text that
// follows them.
bool isVoid(const QString& n)
{
    static const QStringList v = {"br", "img", "hr", "meta", "input", "link", "wbr", "col", "area", "base",
                                  "embed", "param", "source", "track"};
    return v.contains(n);
}

bool isHeading(const QString& n)
{
    return n.size() == 2 && n[0] == QLatin1Char('h') && n[1] >= QLatin1Char('1') && n[1] <= QLatin1Char('6');
}

// Lists are kept apart from these: a ul or ol has no paragraph of its own, only its items have.
bool isBlockTag(const QString& n)
{
    return n == QLatin1String("p") || n == QLatin1String("li") || n == QLatin1String("div") || isHeading(n);
}

bool isList(const QString& n) { return n == QLatin1String("ul") || n == QLatin1String("ol"); }

// Reads a font tag's size: "14", "+2", "-2" (relative to the inherited size).
std::optional<double> fontSize(const QString& v, double current)
{
    bool ok = false;
    const QString t = v.trimmed();
    const double n = t.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    const double size = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? current + n : n;
    return size > 0 ? std::optional<double>(size) : std::nullopt;
}

// The app's one colour reader: "#FFF" is white here as in every server value.
std::optional<quint32> attrColour(const QString& v)
{
    return Loose::colour(QJsonValue(v));
}

// Good for one run() only, since that ends the edit block the constructor begins. stack_[0] is the
// root with the base format; loops over the stack stop above it when closing, so stack_.back()
// exists throughout.
class Builder {
public:
    Builder(QTextDocument& doc, const Options& o) : doc_(doc), o_(o), cursor_(&doc)
    {
        // One edit block for the whole build (run() ends it): the document is laid
        // out once at the end, not after every piece, which grows with the square of
        // the input.
        cursor_.beginEditBlock();
        Element root;
        root.format = o.base;
        if (o.sheet)
            o.sheet->style(QStringLiteral("body")).applyTo(root.format);
        stack_.push_back(root);
        // A document has a first paragraph from the start; it is formatted here, as no
        // insertBlock() will do it.
        cursor_.setBlockFormat(blockFormat(root.format));
        cursor_.setBlockCharFormat(charFormat(root.format, o.fonts));
    }

    void run(const QString& html)
    {
        Tokenizer tok(html);
        Token t;
        while (tok.next(t)) {
            switch (t.kind) {
            case Token::Text:
                text(t.text);
                break;
            case Token::Open:
                open(t);
                break;
            case Token::Close:
                close(t.name);
                break;
            }
        }
        // Elements left open are closed as if their end tags stood here. A paragraph still pending
        // after that is never made.
        while (stack_.size() > 1)
            pop();
        trimTrailingSpace();
        cursor_.endEditBlock();
    }

private:
    // One open element, with everything it inherits already worked out, so that text needs to look
    // at the top of the stack only.
    struct Element {
        QString name;
        TextFormat format;
        QString href;
        bool block = false;
        bool hidden = false;
        bool list = false;
        // The character format of `format` with the link, made once per element:
        // every piece of its text is inserted with it.
        std::optional<QTextCharFormat> insertFormat;
        int items = 0; // list items so far, for the numbers of an ordered list
    };

    void open(const Token& t)
    {
        const QString& n = t.name;
        if (n == QLatin1String("br")) {
            lineBreak();
            return;
        }
        if (isVoid(n)) // img and the like show nothing and load nothing
            return;

        // Paragraphs and headings don't nest: a new block closes an open one.
        if (isBlockTag(n) || isList(n)) {
            // Looks outwards for what the new block must close. In "<p>one<p>two" the first p
            // ends, with any inline element still open in it; in "<li>a<li>b" the first item ends.
            // A list stops the search, so a nested list's items don't close the outer item, and an
            // li stops it for other blocks, so they may stand inside an item. An open div is
            // passed over and stays.
            for (int i = int(stack_.size()) - 1; i > 0; --i) {
                const QString& open = stack_[i].name;
                if (isList(open) || (open == QLatin1String("li") && n != QLatin1String("li")))
                    break;
                if (open == QLatin1String("p") || isHeading(open) || (open == QLatin1String("li") && n == QLatin1String("li"))) {
                    while (int(stack_.size()) > i)
                        pop();
                    break;
                }
            }
        }

        const Element& parent = stack_.back();
        Element e;
        e.name = n;
        e.format = parent.format;
        e.format.bottomMargin = 0; // a margin spaces its own block, not those inside it
        e.href = parent.href;
        e.hidden = parent.hidden;

        // What the tag, the sheet and the attributes ask for is gathered here and applied to the
        // inherited format in one go. The font attributes are set last and so override the sheet.
        TextStyle style;
        if (n == QLatin1String("b"))
            style.bold = true;
        else if (n == QLatin1String("strong") && !(o_.sheet && o_.sheet->hasStyle(n)))
            style.bold = true; // without a rule of its own, strong is bold
        else if (n == QLatin1String("em"))
            style.italic = true;
        if (o_.sheet) {
            style.merge(o_.sheet->style(n));
            // Links are never visited here, and no pointer hovers on a touch screen: of
            // the link states only a:link applies.
            if (n == QLatin1String("a") && t.attrs.contains(QStringLiteral("href")))
                style.merge(o_.sheet->style(QStringLiteral("a:link")));
            const QString cls = t.attrs.value(QStringLiteral("class")).trimmed();
            if (!cls.isEmpty())
                style.merge(o_.sheet->style(QLatin1Char('.') + cls));
        }
        if (n == QLatin1String("font")) {
            if (const auto c = attrColour(t.attrs.value(QStringLiteral("color"))))
                style.color = c;
            const QString face = t.attrs.value(QStringLiteral("face")).trimmed();
            if (!face.isEmpty())
                style.font = face;
            if (t.attrs.contains(QStringLiteral("size")))
                if (const auto s = fontSize(t.attrs.value(QStringLiteral("size")), e.format.size))
                    style.size = s;
        }
        if (n == QLatin1String("p"))
            if (const auto a = textAlignFromName(t.attrs.value(QStringLiteral("align"))))
                style.align = a;
        // The i and u tags act after this, so no rule of the sheet can take their effect away.
        style.applyTo(e.format);
        if (n == QLatin1String("i"))
            e.format.italic = true;
        else if (n == QLatin1String("u"))
            e.format.underline = true;
        else if (n == QLatin1String("a"))
            e.href = t.attrs.value(QStringLiteral("href"));

        // A display given by the sheet goes before the tag's own, so a span can become a block and
        // a p can run inline.
        const TextDisplay display = style.display.value_or(isBlockTag(n) ? TextDisplay::Block : TextDisplay::Inline);
        if (display == TextDisplay::None)
            e.hidden = true;
        // A list is never a block, whatever its display: it opens no paragraph, its items do.
        e.list = isList(n);
        e.block = display == TextDisplay::Block && !e.list;

        // The push may move the vector's storage, so `parent` must not be used from here on.
        // Hidden elements are pushed as well: their end tag then finds them, and what is inside
        // inherits `hidden`.
        stack_.push_back(e);
        if (e.hidden)
            return;
        if (e.list) {
            // Text before the list gets its paragraph ended; a list that comes first leaves no
            // empty line above it.
            pendingBlock_ = pendingBlock_ || hasContent_;
        } else if (e.block) {
            startBlock(stack_.back());
        }
        if (t.selfClosing)
            pop();
    }

    // Closes the innermost element of that name and everything opened inside it: in "<b><i>x</b>"
    // the i ends too. The root is not searched, so no markup can close it.
    void close(const QString& name)
    {
        if (name == QLatin1String("br")) { // "</br>" as written by some editors
            lineBreak();
            return;
        }
        for (int i = int(stack_.size()) - 1; i > 0; --i) {
            if (stack_[i].name == name) {
                while (int(stack_.size()) > i)
                    pop();
                return;
            }
        }
        // A close without an open element is ignored.
    }

    void pop()
    {
        // A copy, because the element is still needed after it has left the stack.
        const Element e = stack_.back();
        stack_.pop_back();
        if (e.hidden)
            return;
        // The end of a block or list is only noted. Clearing freshBlock_ makes an empty "<p></p>"
        // count as an empty line, since the next block can no longer share its paragraph.
        if (e.block || e.list) {
            trimTrailingSpace();
            pendingBlock_ = true;
            freshBlock_ = false;
            if (o_.multiline)
                atLineStart_ = true;
        }
    }

    // Starts the block of a block element: a new paragraph unless the current one is
    // still empty; list items join the list of their ul or ol.
    void startBlock(const Element& e)
    {
        // A single-line field has no paragraphs: "<p>a</p><p>b</p>" becomes "a b", with the space
        // put in by flushPending().
        if (!o_.multiline) {
            flushPending();
            return;
        }
        const QTextBlockFormat bf = blockFormat(e.format);
        // A block opened right inside another that has no text yet ("<div><p>") shares
        // its paragraph rather than leaving an empty line.
        if ((hasContent_ || pendingBlock_) && !(freshBlock_ && !pendingBlock_)) {
            // Must come before the insertion, while the cursor still stands at the end of the old
            // paragraph.
            trimTrailingSpace();
            cursor_.insertBlock(bf, charFormat(e.format, o_.fonts));
        } else {
            cursor_.setBlockFormat(bf);
            cursor_.setBlockCharFormat(charFormat(e.format, o_.fonts));
        }
        pendingBlock_ = false;
        hasContent_ = true; // an empty paragraph is an empty line
        atLineStart_ = true;
        freshBlock_ = true;
        if (e.name == QLatin1String("li"))
            addBullet(e.format);
    }

    // A list item starts with a bullet (in an ordered list its number) in its own
    // colour and hangs its lines after it.
    void addBullet(const TextFormat& f)
    {
        QString bullet = QStringLiteral("\u2022\u00A0");
        // Starts below the top, which is the item itself, and takes the nearest list, so nested
        // lists number on their own. An item outside any list gets the plain bullet.
        for (int i = int(stack_.size()) - 2; i > 0; --i) {
            if (!stack_[i].list)
                continue;
            const int number = ++stack_[i].items;
            if (stack_[i].name == QLatin1String("ol"))
                bullet = QString::number(number) + QStringLiteral(".\u00A0");
            break;
        }
        freshBlock_ = false;
        const QTextCharFormat cf = charFormat(f, o_.fonts);
        QFontMetricsF metrics(cf.font());
        const double hang = metrics.horizontalAdvance(bullet);
        QTextBlockFormat bf = cursor_.blockFormat();
        // For a size of 14 the text starts 21 further in. The first line is pulled back by the
        // bullet's width, so the bullet ends at that margin and wrapped lines stand under the
        // text.
        bf.setLeftMargin(bf.leftMargin() + std::round(f.size * 1.5));
        bf.setTextIndent(-hang);
        cursor_.setBlockFormat(bf);
        // Written past insert(), so the bullet carries no link and atLineStart_ stays set: a space
        // at the start of the item's text is still dropped.
        cursor_.insertText(bullet, cf);
        lastSpace_ = false;
    }

    // Text after a closed block in a single-line field runs on after a space.
    void separateInline()
    {
        // Nothing is added at the very start or after a space, so several closed blocks in a row
        // give one space.
        if (hasContent_ && !lastSpace_)
            insert(QStringLiteral(" "));
    }

    void lineBreak()
    {
        if (stack_.back().hidden)
            return;
        if (!o_.multiline) {
            separateInline();
            return;
        }
        // A break after a closed block belongs to the paragraph that follows: "<p>a</p><br>b"
        // gives "a", then a paragraph with an empty line and "b".
        flushPending();
        trimTrailingSpace();
        // A line separator breaks the line within the paragraph, so the paragraph's margins are
        // not applied again as they would be with a new block.
        insert(QString(QChar::LineSeparator));
        atLineStart_ = true;
    }

    // Carries out the paragraph end that pop() or a list's opening noted. It must run before
    // anything visible is inserted.
    void flushPending()
    {
        if (!pendingBlock_)
            return;
        pendingBlock_ = false;
        if (!o_.multiline) {
            separateInline();
            return;
        }
        // Text after a closed block goes into a paragraph of the enclosing format.
        const Element& e = stack_.back();
        // The paragraph's shape comes from the enclosing block, the characters' look from the
        // innermost element, which may be inline.
        cursor_.insertBlock(blockFormat(enclosingBlockFormat()), charFormat(e.format, o_.fonts));
        atLineStart_ = true;
    }

    // Finds the innermost open block, or the root if there is none. An inline element's format
    // won't do, as open() sets the inherited bottom margin to 0 in it.
    TextFormat enclosingBlockFormat() const
    {
        for (int i = int(stack_.size()) - 1; i >= 0; --i)
            if (stack_[i].block || i == 0)
                return stack_[i].format;
        return stack_.front().format;
    }

    void text(const QString& raw)
    {
        if (raw.isEmpty() || stack_.back().hidden)
            return;
        // White space collapses to single spaces, as in HTML; line feeds in the
        // markup don't break lines.
        QString out;
        out.reserve(raw.size());
        // After this loop a run of white space is one space, at the ends of the piece too; the
        // joins with earlier pieces are handled below.
        for (QChar c : raw) {
            if (isSpace(c)) {
                if (!out.isEmpty() && out.back() == QLatin1Char(' '))
                    continue;
                out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
        // White space between tags, like the line feed in "</p>\n<p>", must be dropped before
        // flushPending(), or it would open a paragraph of its own.
        if (out == QLatin1String(" ") && (atLineStart_ || lastSpace_ || pendingBlock_))
            return;
        flushPending();
        // Asked after the flush, which may have started a line or written a space. For "a <b>
        // b</b>" the second space goes, so one is left between the words.
        if ((atLineStart_ || lastSpace_) && out.startsWith(QLatin1Char(' ')))
            out.remove(0, 1);
        if (out.isEmpty())
            return;
        insert(out);
        atLineStart_ = false;
    }

    void insert(const QString& s)
    {
        Element& e = stack_.back();
        // An element's format and link don't change once it is on the stack, so the first piece of
        // text can fix the format for all the others.
        if (!e.insertFormat) {
            QTextCharFormat cf = charFormat(e.format, o_.fonts);
            if (!e.href.isEmpty()) {
                cf.setAnchor(true);
                cf.setAnchorHref(e.href);
            }
            e.insertFormat = cf;
        }
        cursor_.insertText(s, *e.insertFormat);
        // These flags describe what now stands before the cursor. atLineStart_ is left to the
        // callers, as text clears it and a line break sets it.
        hasContent_ = true;
        freshBlock_ = false;
        lastSpace_ = s.endsWith(QLatin1Char(' '));
    }

    void trimTrailingSpace()
    {
        // One deletion is enough, since text() never lets two spaces follow each other. At the
        // start of a block it would join the paragraph to the one before, hence the test.
        if (lastSpace_ && !cursor_.atBlockStart()) {
            cursor_.deletePreviousChar();
        }
        lastSpace_ = false;
    }

    QTextDocument& doc_;
    const Options& o_;
    QTextCursor cursor_;
    std::vector<Element> stack_;
    // A block has ended and its successor is not yet made.
    bool pendingBlock_ = false;
    // Text was inserted or a paragraph opened; until then the document's first paragraph is still
    // free to use.
    bool hasContent_ = false;
    // A space here would begin a line, so text() drops it.
    bool atLineStart_ = true;
    // The last character inserted is a space, which the next piece must not double and a line end
    // removes.
    bool lastSpace_ = false;
    bool freshBlock_ = false; // the current paragraph was just opened and holds nothing yet
};

} // namespace

// Goes through the text once and never reads its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<".
QString decodeEntities(const QString& s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i++];
            continue;
        }
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i + 1);
        // A semicolon more than 12 characters on belongs to the sentence, not to an entity; the
        // "&" is then plain text.
        if (semi < 0 || semi - i > 12) {
            out += s[i++];
            continue;
        }
        const QString name = s.mid(i + 1, semi - i - 1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = (name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X')))
                ? name.mid(2).toUInt(&ok, 16)
                : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values beyond Unicode's range are refused and stay as written.
            // A code above 0xFFFF, such as "&#x1F600;", becomes two QChars.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
                i = semi + 1;
                continue;
            }
        } else if (const auto it = namedEntities().constFind(name); it != namedEntities().constEnd()) {
            out += *it;
            i = semi + 1;
            continue;
        }
        // Not an entity after all: only the "&" is copied, and the characters after it are read as
        // usual.
        out += s[i++];
    }
    return out;
}

QFont font(const TextFormat& f, const Fonts& fonts)
{
    // The registry is asked for whole sizes: 13.5 becomes 14.
    QFont q = fonts.font(f.font, int(std::lround(f.size)), f.bold, f.italic);
    // Setting it at all would part the copy from the registry's shared font and its engine.
    if (f.underline)
        q.setUnderline(true);
    if (f.letterSpacing != 0)
        q.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing);
    return q;
}

QTextCharFormat charFormat(const TextFormat& f, const Fonts& fonts)
{
    QTextCharFormat cf;
    // With FontPropertiesAll every property of the font is written into the format, so none is
    // left to the document's default font.
    cf.setFont(font(f, fonts), QTextCharFormat::FontPropertiesAll);
    // Only the low 24 bits are the colour; text is always opaque.
    cf.setForeground(QColor::fromRgb(QRgb(0xFF000000u | (f.color & 0xFFFFFFu))));
    return cf;
}

// Sets only what differs from a fresh block format, so zero margins and zero leading stay unset.
QTextBlockFormat blockFormat(const TextFormat& f)
{
    QTextBlockFormat bf;
    switch (f.align) {
    case TextAlign::Left:
        // AlignAbsolute keeps left at the left in right-to-left text as well, where Qt would
        // otherwise swap the sides.
        bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TextAlign::Center:
        bf.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlign::Right:
        bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case TextAlign::Justify:
        bf.setAlignment(Qt::AlignJustify);
        break;
    }
    if (f.leading != 0)
        bf.setLineHeight(f.leading, QTextBlockFormat::LineDistanceHeight);
    if (f.leftMargin != 0)
        bf.setLeftMargin(f.leftMargin);
    if (f.bottomMargin != 0)
        bf.setBottomMargin(f.bottomMargin);
    return bf;
}

// Nothing is cleared first: the text goes in at the start of whatever the document holds.
void build(QTextDocument& doc, const QString& html, const Options& options)
{
    Builder(doc, options).run(html);
}

// Tags and entities are not read here; "<b>" shows as those three characters.
void buildPlain(QTextDocument& doc, const QString& text, const Options& o)
{
    QTextCursor cursor(&doc);
    const QTextBlockFormat bf = blockFormat(o.base);
    const QTextCharFormat cf = charFormat(o.base, o.fonts);
    cursor.setBlockFormat(bf);
    cursor.setBlockCharFormat(cf);
    QString t = text;
    // The pairs go first: if lone "\r" were replaced before them, each "\r\n" would give two
    // lines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!o.multiline) {
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cursor.insertText(t, cf);
        return;
    }
    const QStringList lines = t.split(QLatin1Char('\n'));
    // The first line uses the paragraph the document already has. Empty lines are kept, so
    // "a\n\nb" makes three paragraphs, and an empty text leaves one empty paragraph.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(bf, cf);
        cursor.insertText(lines[i], cf);
    }
}

} // namespace HtmlText

#pragma once

#include "display/Fonts.h"
#include "display/StyleSheet.h"
#include "display/TextFormat.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextDocument;

// Builds a text document from the HTML subset that the server and the views send,
// without Qt's HTML importer: only the tags below are understood, everything else
// is dropped or shown as plain text, and no resource is ever asked for.
//   p (class, align), div, br, a (href), b, strong, i, em, u, ul, ol, li, h1-h6,
//   font (color, face, size), span (class).
// The cascade: the default format, then the "body" rule, then for each element its
// tag rule (for a link also "a:link"), its class rule and its own attributes; children
// inherit, except the space after a paragraph (margin-bottom).
namespace HtmlText {

struct Options {
    const Fonts& fonts;
    const StyleSheet* sheet = nullptr;
    TextFormat base;
    bool multiline = true;
};

void build(QTextDocument& doc, const QString& html, const Options& options);
void buildPlain(QTextDocument& doc, const QString& text, const Options& options);

// "&amp;", "&#233;", "&egrave;" ... decoded; unknown entities stay as written.
QString decodeEntities(const QString& text);

// The font of a format, as charFormat() carries it.
QFont font(const TextFormat& format, const Fonts& fonts);
QTextCharFormat charFormat(const TextFormat& format, const Fonts& fonts);
QTextBlockFormat blockFormat(const TextFormat& format);

} // namespace HtmlText

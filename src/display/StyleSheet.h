#pragma once

#include "display/TextFormat.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A style sheet for the HTML subset of text fields, written in cascading-style-sheet
// syntax: rules for tag selectors (body, p, div, a, strong, em, ul, ol, li, h1 ... h6,
// span), class selectors (".note") and link states ("a:link", "a:hover"), with the
// properties color, font-family, font-size, font-weight, font-style, text-decoration
// (underline, none), text-align, leading, letter-spacing, margin-left, margin-bottom and
// display. Anything else (other properties, other pseudo-classes, @-rules, compound
// selectors) is skipped; the parser never fails on bad input, it reports what it
// skipped. A declaration that can't be read leaves the earlier value of its property.
class StyleSheet {
public:
    using DebugFn = std::function<void(const QString& message)>;

    StyleSheet() = default;

    // Parses the text; later rules and declarations win over earlier ones.
    static StyleSheet parse(const QString& css, const DebugFn& debug = {});

    // Sets (merges into) the rule of one selector: "body", "h1", ".note".
    void setStyle(const QString& selector, const TextStyle& style);
    // Puts a rule in place of the selector's rule: what `style` leaves unset, the rule no
    // longer sets.
    void replaceStyle(const QString& selector, const TextStyle& style);
    // The rule of a selector; empty when there is none.
    TextStyle style(const QString& selector) const;
    bool hasStyle(const QString& selector) const { return rules_.contains(selector.toLower()); }
    QStringList selectors() const { return rules_.keys(); }
    bool isEmpty() const { return rules_.isEmpty(); }

    bool operator==(const StyleSheet&) const = default;

private:
    QHash<QString, TextStyle> rules_;
};

using StyleSheetPtr = std::shared_ptr<const StyleSheet>;

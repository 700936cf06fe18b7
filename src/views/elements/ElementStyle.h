#pragma once

#include "display/TextFormat.h"
#include "runtime/Json.h"

#include <QJsonValue>
#include <QString>

#include <optional>

class Node;
class TextField;

// How an element view looks its style values up: in its own record (AspectParams)
// and in its screen's merged preset.
//   A (text formats)     the element's value when set, else the preset's;
//   B (colours, opacity) the element's value only with element_custom_color_use "1"
//                        and when set, else the preset's key (which may differ);
//   C (element only)     the element's value, no fallback.
// "Set" means present and not loosely empty.
class ElementStyle {
public:
    ElementStyle(Record aspect, Record preset) : aspect_(std::move(aspect)), preset_(std::move(preset)) {}

    QJsonValue ruleA(const QString& key) const;
    QJsonValue ruleB(const QString& key, const QString& presetKey = {}) const;
    QJsonValue ruleC(const QString& key) const { return aspect_.value(key); }
    QString textC(const QString& key) const { return Loose::text(aspect_.value(key)); }

    bool customColours() const { return aspect_.flag(QStringLiteral("element_custom_color_use")); }

    // The five keys `prefix` + "_font_color", "_font_type", "_font_size",
    // "_font_leading", "_font_spacing" by rule A over `base`; a key that neither
    // record sets (or that can't be read) keeps the base's value.
    TextFormat textFormat(const QString& prefix, TextFormat base) const;

    // Readers that leave a value out when it is unset or unreadable.
    static std::optional<quint32> colour(const QJsonValue& v);
    static std::optional<double> number(const QJsonValue& v);

    // A text field's format made its default and applied to the text it has.
    static void applyFormat(TextField& field, const TextFormat& format);

    const Record& aspect() const { return aspect_; }
    const Record& preset() const { return preset_; }

private:
    Record aspect_;
    Record preset_;
};

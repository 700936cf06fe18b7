#pragma once

#include "display/Node.h"

#include <QJsonValue>
#include <QString>

#include <optional>

class Initialize;

// A recipe's difficulty as the recipe rows and pages show it, read once from a record's
// extra fields and the configuration:
// - `value`: the extra field Conf.Params.recipe_difficulty_ef, as sent ("" for none);
// - `label`: the label of the first pair of Conf.Params.recipe_difficulty_pairs
//   ("value|label,value|label", nothing trimmed) whose value equals `value` as text;
//   none when no pair does (the label field then keeps its template text). A pair
//   without "|" names no label and matches nothing; a missing parameter reads as "";
// - `pairs`: how many pairs the parameter holds (an empty one holds one), the steps of
//   the difficulty bar;
// - `level`: `value` as a number for the bar, from 0 to `pairs`: "" is 0; a value that
//   is not a number counts as 0 and one outside the scale as its nearest end, each with
//   a debug message.
//
//   const RecipeDifficulty d = RecipeDifficulty::read(app, record.value("extra_fields"));
//   loaders.iconpack(d.iconName("recipe_itemlist_difficulty_"), box, folder);
//   if (d.label) labelTF->setText(d.shownLabel(app));       // pretext + label
//   RecipeDifficulty::moveBar(app, bar, d.barOffset(barMask->width()));
struct RecipeDifficulty {
    QString value;
    std::optional<QString> label;
    int pairs = 1;
    double level = 0;

    static RecipeDifficulty read(const Initialize& app, const QJsonValue& extraFields);

    // The icon-pack name of the difficulty icon: the prefix and the value as it stands
    // ("" too). The icon loader percent-encodes it into its path segment, so a value
    // can't reach another folder.
    QString iconName(const QString& prefix) const { return prefix + value; }
    // Conf.Language.DIFFICULTY_PRETEXT immediately followed by the label ("" for none).
    QString shownLabel(const Initialize& app) const;
    // How far the bar stands from its start on a scale this wide: the scale's share of
    // one step times the level.
    double barOffset(double scaleWidth) const { return scaleWidth / pairs * level; }

    // The bar's motion: `bar` is put at x 0 and moves to x `offset` in 1 s after a delay
    // of 1 s, with an elastic ease-out (it overshoots and settles).
    static void moveBar(Initialize& app, const NodePtr& bar, double offset);
    static constexpr double BarDelay = 1;
    static constexpr double BarSeconds = 1;
};

/*
 * Turns a recipe's raw difficulty value into a label and a bar level, and animates the bar. The
 * configured pairs serve twice: their texts are searched for the label, and their number is the
 * top of the level's range.
 */
#include "views/recipes/RecipeDifficulty.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Helper.h"
#include "runtime/Easing.h"
#include "runtime/Tween.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

RecipeDifficulty RecipeDifficulty::read(const Initialize& app, const QJsonValue& extraFields)
{
    RecipeDifficulty d;
    const Conf* conf = app.get<Conf>();
    const Record params = conf ? conf->Params : Record();
    d.value = Helper::pickExtraField(extraFields, params.str(QStringLiteral("recipe_difficulty_ef")));

    // Splitting "" still yields one entry, so pairs is at least 1 and barOffset never divides by
    // zero. With "1|Easy,2|Medium,3|Hard" and the value "2", the label is Medium, the level 2, and
    // a scale 90 wide gives an offset of 60.
    const QStringList pairs = params.str(QStringLiteral("recipe_difficulty_pairs")).split(QLatin1Char(','));
    d.pairs = int(pairs.size());
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split(QLatin1Char('|'));
        if (parts.size() >= 2 && parts.at(0) == d.value) {
            d.label = parts.at(1);
            break;
        }
    }

    // The label search has already run, so an empty value can still match a pair such as "|None".
    if (d.value.isEmpty())
        return d;
    const double v = Loose::number(QJsonValue(d.value));
    // NaN would pass through std::clamp unchanged and end up in the bar's offset.
    if (!std::isfinite(v)) {
        app.debug(QStringLiteral("application"),
                  QStringLiteral("recipe difficulty \"%1\" is not a number: its bar stays at 0").arg(d.value));
        return d;
    }
    d.level = std::clamp(v, 0.0, double(d.pairs));
    if (d.level != v)
        app.debug(QStringLiteral("application"), QStringLiteral("recipe difficulty %1 is outside 0 to %2: its bar shows %3")
                                                     .arg(d.value)
                                                     .arg(d.pairs)
                                                     .arg(d.level));
    return d;
}

QString RecipeDifficulty::shownLabel(const Initialize& app) const
{
    return label ? Conf::userText(app, QStringLiteral("DIFFICULTY_PRETEXT")) + *label : QString();
}

void RecipeDifficulty::moveBar(Initialize& app, const NodePtr& bar, double offset)
{
    if (!bar)
        return;
    // Puts the bar at its start for the whole delay, whatever its position was before.
    bar->setX(0);
    TweenVars vars;
    vars.to = {{QStringLiteral("x"), offset}};
    vars.delay = BarDelay;
    vars.ease = Easing::elasticOut;
    app.tweens().to(bar, BarSeconds, std::move(vars));
}

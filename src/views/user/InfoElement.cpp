/*
 * Does the common work of the info rows in two steps around the row's own stacking. prepareInfo
 * sets the text styles, sizes, colours and background image; the row then places its lines, and
 * finishInfo takes the height they came to. Only then can the plate, the divider and the height
 * hint be settled.
 */
#include "views/user/InfoElement.h"

#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/TapFilter.h"

#include <algorithm>
#include <cmath>

void InfoElement::prepareInfo(std::initializer_list<const char*> captions, std::initializer_list<const char*> values)
{
    TapFilter::useTouchPoints(app_);
    const ElementStyle s = style();
    QString colour;
    for (const char* name : captions)
        formatField(s, name, QStringLiteral("element_subtitle"), subtitleFormat, colour);
    for (const char* name : values)
        formatField(s, name, QStringLiteral("element_primary"), primaryFormat, colour);

    padding = indent();
    row_width = baseW();
    row_height = deviceHeight();
    const double W = row_width;
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        div->setWidth(W);
        div->setX(W / 2);
    }
    if (const NodePtr plate = child(QStringLiteral("fullColorContainer")))
        plate->setWidth(W);

    resolveColours(s);
    const QJsonValue opacity = s.ruleB(QStringLiteral("element_background_opacity"));
    if (const NodePtr plate = child(QStringLiteral("fullColorContainer"));
        plate && !opacity.isUndefined() && !opacity.isNull() && !Loose::isEmpty(opacity)) {
        // An own value of 1.5 gives 1 and -0.2 gives 0; one that isn't a finite number gives 0
        // too.
        const double own = Loose::number(AspectParams.value(QStringLiteral("element_background_opacity")));
        Ui::setColor(*plate, bkgColor, std::isfinite(own) ? std::clamp(own, 0.0, 1.0) : 0.0);
    }
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        if (AspectParams.str(QStringLiteral("element_show_divider")) == QLatin1String("0"))
            removeChild(div);
        else
            Ui::setColor(*div, uiColor, 0.5);
    }
    // The lines aren't stacked yet, so the image is loaded for row_height, not for H.
    loadBackground(W, row_height, 1);
}

void InfoElement::finishInfo(double H)
{
    laidOutHeight = H;
    if (const auto label = field("suggestedHeightTF")) {
        if (TypeParams.flag(QStringLiteral("show_suggested_height"))) {
            // An H of 123.7 shows as "123". The label then goes to the end of the child order, so
            // that no sibling is drawn over it.
            label->setText(QString::number(qint64(std::floor(H))));
            setChildIndex(label, numChildren() - 1);
        } else {
            removeChild(label);
        }
    }
    if (const NodePtr plate = child(QStringLiteral("fullColorContainer")))
        plate->setHeight(H);
    if (const NodePtr div = child(QStringLiteral("rowDiv")))
        div->setY(H);
}

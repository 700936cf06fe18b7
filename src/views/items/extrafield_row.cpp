#include "views/items/extrafield_row.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

extrafield_row::extrafield_row(Initialize& app) : ItemPart(app, QStringLiteral("extrafield_row")) {}

void extrafield_row::layOut()
{
    const double H = height();
    const double W = ItemLayout::rowWidth(app());
    const double i = ItemLayout::indent(app());
    const Record p = preset();
    setCacheAsBitmap(true);

    const auto name = ItemLayout::field(*this, QStringLiteral("NameTF"));
    const auto value = ItemLayout::field(*this, QStringLiteral("ValueTF"));
    if (name)
        ItemTextFormat::read(p, QStringLiteral("element_primary")).applyTo(*name);
    if (value)
        ItemTextFormat::read(p, QStringLiteral("element_secondary")).applyTo(*value);

    if (const auto bg = ItemKeys::colour(p, QStringLiteral("element_background_color")))
        if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
            Ui::setColor(*fill, *bg, ItemLayout::opacity(p, QStringLiteral("element_background_opacity")));
    if (const NodePtr div = child(QStringLiteral("rowDiv"))) {
        Ui::setColor(*div, p.colour(QStringLiteral("contents_ui_color"), 0), 0.3);
        div->setWidth(W - 4 * i);
        div->setX(W / 2);
    }
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        fill->setWidth(W);

    for (const auto& tf : {name, value})
        if (tf)
            tf->setWidth(W / 2 - 2.5 * i);
    if (name)
        name->setX(2 * i);
    if (value)
        value->setX(W / 2 + 0.5 * i);

    QString label;
    if (!efId.isEmpty()) {
        const Conf* conf = app().get<Conf>();
        const QJsonValue entry = conf ? conf->Extrafields.value(efId) : QJsonValue();
        if (entry.isObject())
            label = Loose::text(entry.toObject().value(QStringLiteral("name")));
        else
            app().debug(QStringLiteral("application"),
                        QStringLiteral("extra field %1 has no name in the configuration: its row shows no label").arg(efId));
    }
    for (const auto& [tf, text] : {std::pair{name, label}, std::pair{value, efValue}}) {
        if (!tf)
            continue;
        if (text.isEmpty()) {
            removeChild(tf);
            continue;
        }
        tf->setText(text);
        tf->setY((H - tf->height()) / 2);
    }
}

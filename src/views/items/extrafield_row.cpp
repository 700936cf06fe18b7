/*
 * Builds one label and value row from the preset's formats and colours. The formats, background,
 * divider and field widths are set first, and the label is then looked up in the configuration by
 * efId. Both texts are filled in last, so each field's height is measured with its final format
 * and width before it is centred.
 */
#include "views/items/extrafield_row.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/items/ItemTextStyles.h"

extrafield_row::extrafield_row(Initialize& app) : ItemPart(app, QStringLiteral("extrafield_row")) {}

void extrafield_row::layOut()
{
    const double H = rowH_, W = rowW_, i = indent_;
    const Record& p = preset_;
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
    tintDivider(0.3, W - 4 * i);
    stretchBackground();

    // The two halves leave 2i at the outer edges and i between them. With W = 320 and i = 10 each
    // field is 135 wide, the label running from 20 to 155 and the value from 165 to 300.
    for (const auto& tf : {name, value})
        if (tf)
            tf->setWidth(W / 2 - 2.5 * i);
    if (name)
        name->setX(2 * i);
    if (value)
        value->setX(W / 2 + 0.5 * i);

    // Stays empty when efId is empty or the configuration has no object for it; the value is still
    // shown, and only a non-empty id that finds no entry is logged.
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
    // Each field is centred in the row on its own.
    for (const auto& [fieldName, text] : {std::pair{"NameTF", label}, std::pair{"ValueTF", efValue}})
        if (const auto tf = ItemLayout::showText(*this, QLatin1String(fieldName), text))
            tf->setY((H - tf->height()) / 2);
}

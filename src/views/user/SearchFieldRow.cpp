/*
 * Dresses a search row's text field and switches it between an idle look and an in-use look.
 * layoutInput picks the font and both colours, then hands the field to watchField, through which a
 * subclass arranges for gainField and leaveField to be called. Those two work as a pair: the
 * hearing_ token tells which state holds, and each returns at once when its state is already
 * reached.
 */
#include "views/user/SearchFieldRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/itemlists/ListStyle.h"

#include <algorithm>

SearchFieldRow::SearchFieldRow(Initialize& app, bool autoSize) : search_row(app, true), autoSize_(autoSize) {}

std::shared_ptr<TextField> SearchFieldRow::field() const
{
    return std::dynamic_pointer_cast<TextField>(child(QStringLiteral("SearchTF")));
}

void SearchFieldRow::layoutInput()
{
    const std::shared_ptr<TextField> tf = field();
    if (!tf)
        return;
    const ScreenPtr screen = screenContainer();
    const Record presets = screen ? screen->presets : Record();
    // Each search_ key, else the element_primary_ key of the same name.
    Record keys;
    // The chosen values are gathered under the prefix "f", so one format call serves both sources:
    // with search_font_size empty, f_font_size takes element_primary_font_size.
    for (const char* part : {"_font_color", "_font_type", "_font_size", "_font_leading", "_font_spacing"}) {
        const QString own = QStringLiteral("search") + QLatin1String(part);
        keys.set(QStringLiteral("f") + QLatin1String(part),
                 presets.isEmpty(own) ? presets.value(QStringLiteral("element_primary") + QLatin1String(part))
                                      : presets.value(own));
    }
    const TextFormat format = ListStyle::format(keys, QStringLiteral("f"), tf->defaultTextFormat());
    fontColor_ = format.color;
    hintColor_ = Ui::darkenColor(fontColor_, 15);
    tf->setType(TextFieldType::Input);
    tf->setTextFormat(format);
    tf->setAutoSize(autoSize_ ? TextAutoSize::Left : TextAutoSize::None);
    tf->setX(2 * padding_);
    tf->setWidth(rowWidth_ - 4 * padding_);
    const Conf* conf = app_.get<Conf>();
    tf->setPlaceholder(conf ? conf->Language.str(QStringLiteral("SEARCH_TEXTFIELD_HINT")) : QString());
    tf->setPlaceholderColor(hintColor_);
    tf->setTextColor(hintColor_);
    // Comes last, so a handler finds fontColor_ and hintColor_ already set.
    watchField(tf);
}

void SearchFieldRow::setPlateAlpha(double alpha)
{
    // The sum from gainField can pass 1: 0.9 + 0.2 gives 1.1, drawn as 1.
    if (const NodePtr plate = child(QStringLiteral("fullColorContainer")))
        plate->setAlpha(std::clamp(alpha, 0.0, 1.0));
}

void SearchFieldRow::gainField()
{
    if (hearing_)
        return;
    hearing_ = std::make_shared<int>(0);
    setPlateAlpha(plateAlpha_ + 0.2);
    if (const auto tf = field())
        tf->setTextColor(fontColor_);
}

void SearchFieldRow::leaveField()
{
    if (!hearing_)
        return;
    hearing_.reset();
    setPlateAlpha(plateAlpha_);
    if (const auto tf = field())
        tf->setTextColor(hintColor_);
}

/*
 * Lays out a single row showing the configured problem text centred over a button; all the work
 * happens in the first-shown hook, which sizes the message first because the button's height is
 * taken from it.
 */
#include "views/preloader_problem_row.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Stg.h"
#include "display/TextField.h"

preloader_problem_row::preloader_problem_row(Initialize& app)
    : Node(QStringLiteral("preloader_problem_row")), app_(app)
{
}

void preloader_problem_row::onFirstShown()
{
    const Stg* stg = app_.get<Stg>();
    const Conf* conf = app_.get<Conf>();
    // Without a positive base width the row falls back on its own width.
    const double rowW = stg && stg->baseW > 0 ? stg->baseW : width();
    auto message = std::dynamic_pointer_cast<TextField>(child(QStringLiteral("MessageTF")));
    const NodePtr button = child(QStringLiteral("CTA_button"));
    // Format, wrapping and width are set before the text, so the height read below is that of the
    // wrapped message.
    if (message) {
        TextFormat format;
        format.font = QStringLiteral("standard-regular");
        format.size = 14;
        format.leading = 0;
        format.letterSpacing = 0;
        format.align = TextAlign::Center;
        format.color = conf ? conf->Params.colour(QStringLiteral("page_preloader_message_color"), 0xFFFFFF) : 0xFFFFFF;
        message->setDefaultTextFormat(format);
        message->setTextFormat(format);
        message->setWordWrap(true);
        message->setMultiline(true);
        message->setAutoSize(TextAutoSize::Center);
        message->setPosition(Margin, Margin);
        message->setWidth(rowW - 2 * Margin);
        message->setText(conf ? conf->Params.str(QStringLiteral("page_preloader_problems")) : QString());
    }
    // A message 34 high makes the button 74 high; without a message the button keeps its own
    // height.
    if (button) {
        button->setX(0);
        button->setWidth(rowW);
        if (message)
            button->setHeight(message->height() + 2 * Margin); // the margin below as above: the text sits centred
    }
    Node::onFirstShown();
}

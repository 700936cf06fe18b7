#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenArguments.h"
#include "views/itemlists/ListStyle.h"

#include <QString>

#include <memory>

class Initialize;
class TapFilter;

// One notification on the notifications screen: its date, message (the title, or the
// subtitle when there is no title) and subtitle, its picture and a chevron. Drawn read
// (lighter texts) when its id is among the stored read notifications; a tap marks it
// read, darkens its background and opens its screen (target view "notification", the
// notification preset, the NOTIFICATION_HB_TITLE header) with the row as the caller.
// Styled from its screen's preset with the item rows' keys; the picture's mask comes
// from the notifications preset as configured.
//
// Set by its creator besides ListRow's: opacity, the list's
// itemlist_items_background_opacity (an empty text is 0), the background alpha of
// unread and tapped rows.
//
// Template children: fullColorContainer, imageContainer, imageDim (the picture's size,
// hidden), rounded_mask, circle_mask, DateTF, MessageTF, SubtitleTF, chevronCont (an
// icon clip), CTA_button, rowDiv.
class NotificationRow : public ListRowView, public ListRow {
public:
    explicit NotificationRow(Initialize& app);
    ~NotificationRow() override;
    QString kind() const override { return QStringLiteral("NotificationRow"); }

    // The colours of a preset: texts, their read forms (35 % lighter), the background
    // and the darker background of a row tapped now (5 %).
    struct Colours {
        quint32 base = 0, sub = 0, baseRead = 0, subRead = 0;
        std::optional<quint32> background;
        double backgroundAlpha = 1;
        quint32 backgroundRead = 0;
        std::optional<quint32> ui;
    };
    static Colours coloursOf(const Record& preset);

    enum class Look { Unread, ReadBefore, TappedNow };
    Look look() const { return look_; }
    QString notificationId() const { return notificationId_; }
    ScreenArguments ctaArguments;

protected:
    void layout() override;

private:
    void placeFields(double H);
    void applyLook(Look look);
    void open();

    Initialize& app_;
    Colours colours_;
    double opacity_ = 0;
    QString notificationId_;
    Look look_ = Look::Unread;
    std::shared_ptr<TapFilter> tap_;
};

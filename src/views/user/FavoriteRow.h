#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenArguments.h"
#include "views/itemlists/ListStyle.h"

#include <QString>

#include <memory>

class Initialize;
class TapFilter;

// One stored favourite on the favourites screen: its picture, up to three lines
// (fav_title, fav_subtitle, fav_subtext) and a trash bin. A tap opens the favourite's
// own screen under its stored header text; a click on the trash bin removes the
// favourite (Datas::removeFromFavorite with the row: it slides out and the rows below
// close up). Styled from its screen's preset with the item rows' keys; only the
// picture of an item favourite follows that favourite's own preset (its mask).
//
// Template children: fullColorContainer, imageContainer, imageDim (the picture's size,
// hidden), rounded_mask, circle_mask, TitleTF, SubtitleTF, DetailsTF, trashBinCont (an
// icon clip), CTA_button (the tap area), rowDiv.
class FavoriteRow : public ListRowView, public ListRow {
public:
    explicit FavoriteRow(Initialize& app);
    ~FavoriteRow() override;
    QString kind() const override { return QStringLiteral("FavoriteRow"); }

    // What a tap opens (set by the layout).
    ScreenArguments ctaArguments;

    // How an image is fitted: the scale mode and the mask child it is shown under
    // ("" none), for a favourite of `targetView` whose own preset names `mask`
    // (nullopt: the favourite's preset is not in the configuration).
    struct Picture {
        QString scaleMode;
        QString mask;
    };
    static Picture pictureFor(const QString& targetView, const std::optional<QString>& mask);

protected:
    void layout() override;

private:
    void placePicture(double H, double textX, double textW);
    void stackTexts(double H);
    void remove();
    void open();

    Initialize& app_;
    std::shared_ptr<TapFilter> tap_;
};

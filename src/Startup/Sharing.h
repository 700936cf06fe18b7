#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class Initialize;

// The system share sheet for an item.
class Sharing {
public:
    explicit Sharing(Initialize& app);

    // Opens the share sheet titled Conf.Params.share_panel_title with the message,
    // the image and the address; with an anchor (device pixels) the sheet points
    // at it (a popover on tablets).
    void shareContent(const QString& message, const QImage& image = {}, const QString& address = {},
                      const std::optional<QRectF>& anchor = std::nullopt);

private:
    Initialize& app_;
};

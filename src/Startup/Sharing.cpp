/*
 * Packs the caller's item and the configured panel title into one ShareRequest for the platform's
 * share sheet.
 */
#include "Startup/Sharing.h"

#include "Initialize.h"
#include "Startup/Conf.h"

Sharing::Sharing(Initialize& app) : app_(app) {}

void Sharing::shareContent(const QString& message, const QImage& image, const QString& address,
                           const std::optional<QRectF>& anchor)
{
    // Without a share sheet the call ends with a debug line; the caller gets no result.
    ShareSheet* sheet = app_.platform().share.get();
    if (!sheet) {
        app_.debug(QStringLiteral("application"), QStringLiteral("share: no share sheet on this platform"));
        return;
    }
    // A missing Conf only leaves the title empty.
    const Conf* conf = app_.get<Conf>();
    ShareRequest request;
    request.panelTitle = conf ? conf->Params.str(QStringLiteral("share_panel_title")) : QString();
    request.message = message;
    request.image = image;
    request.address = address;
    if (anchor)
        request.anchor = *anchor;
    sheet->share(request);
}

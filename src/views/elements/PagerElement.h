#pragma once

#include "Startup/PagerDot.h"
#include "display/TwoStateView.h"

#include <QString>

class Initialize;

// One dot of a slideshow's pager: state 1 (iconCont1) an inactive page, state 2
// (iconCont2) the page shown. Its creator sets the two image paths (relative to the
// server base URL), its name and x; each state's image loads into its box at the
// box's size, without fade, the first time that state shows. The template's width
// is the dots' spacing.
class PagerElement : public TwoStateView, public PagerDot {
public:
    explicit PagerElement(Initialize& app);
    QString kind() const override { return QStringLiteral("PagerElement"); }

    QString slideshow_pager_inactive_image;
    QString slideshow_pager_active_image;

    void setPagerImages(const QString& inactive, const QString& active) override
    {
        slideshow_pager_inactive_image = inactive;
        slideshow_pager_active_image = active;
    }

private:
    Initialize& app_;
};

/*
 * Lays out three caption and value pairs under each other and lays a tap area over the whole row.
 * layout() first sets the horizontal places and widths, then walks a small table that carries the
 * text and the gap of each line, and last sizes the tap area, whose height is known only when the
 * lines are placed.
 */
#include "views/user/infoRow.h"

#include "Initialize.h"
#include "Startup/Dev.h"
#include "display/TextField.h"
#include "views/TapFilter.h"

void infoRow::layout()
{
    prepareInfo({"AppVersion_LBL", "Build_LBL", "PhoneModel_LBL"}, {"AppVersion_TF", "Build_TF", "PhoneModel_TF"});
    const double p = padding, W = row_width;

    for (const char* name : {"AppVersion_LBL", "Build_LBL", "PhoneModel_LBL"})
        if (const auto f = field(name))
            f->setX(2 * p);
    // The values keep their authored place; all three as wide as the first may be.
    const auto first = field("AppVersion_TF");
    // With W = 640, the first value at x = 200 and p = 20, the width is 640 - 200 - 40 = 400.
    const double valueW = first ? W - first->x() - 2 * p : 0;
    for (const char* name : {"AppVersion_TF", "Build_TF", "PhoneModel_TF"})
        if (const auto f = field(name))
            f->setWidth(valueW);
    const NodePtr area = child(QStringLiteral("CTA_button"));
    if (area)
        area->setWidth(W);

    const Dev* dev = app_.get<Dev>();
    const AppConfig& config = app_.config();
    const struct {
        const char* caption;
        const char* value;
        QString text;
        double after; // indents after the line
    } lines[] = {
        {"AppVersion_LBL", "AppVersion_TF", config.OPERATING_SYSTEM + QLatin1Char('-') + AppConstants::RELEASE_VERSION, 0.5},
        {"Build_LBL", "Build_TF", QString(AppConstants::BUILD_VERSION), 0.5},
        {"PhoneModel_LBL", "PhoneModel_TF", dev ? dev->deviceModel : QString(), 2},
    };
    double offset = 2 * p;
    for (const auto& line : lines) {
        const auto caption = field(line.caption);
        if (const auto value = field(line.value)) {
            value->setText(line.text);
            value->setY(offset);
        }
        if (caption) {
            caption->setY(offset);
            // The caption's height moves the next line down, not the value's. With p = 10 and
            // captions 30 high the lines stand at 20, 55 and 90, and the row ends at 90 + 30 + 20
            // = 140.
            offset += caption->height();
        }
        offset += line.after * p;
    }

    finishInfo(offset);
    if (area) {
        area->setHeight(offset);
        // Moved to the front, so that the texts do not lie over the tap area.
        setChildIndex(area, numChildren() - 1);
        // Weak, because the row owns infoTap_: a shared pointer in its callback could keep the row
        // alive through itself.
        const std::weak_ptr<Node> self = shared_from_this();
        Initialize* app = &app_;
        infoTap_ = TapFilter::arm(app_, area, [self, app] {
            if (self.expired())
                return;
            if (Dev* d = app->get<Dev>())
                d->debugDevice(true);
        });
    }
}

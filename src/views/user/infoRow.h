#pragma once

#include "views/user/InfoElement.h"

#include <memory>

class TapFilter;

// The info element of the settings screens (type "3", settingType "info"): the app's
// operating system and version ("Android-4.0"), its build and the device's model, each
// beside its authored caption (AppVersion_LBL and AppVersion_TF, Build_LBL and
// Build_TF, PhoneModel_LBL and PhoneModel_TF). A tap (CTA_button, over the whole row)
// opens the device diagnostics alert, shown even while messages are off.
class infoRow : public InfoElement {
public:
    explicit infoRow(Initialize& app) : InfoElement(app, QStringLiteral("infoRow")) {}

    const std::shared_ptr<TapFilter>& infoTap() const { return infoTap_; }

protected:
    void layout() override;

private:
    std::shared_ptr<TapFilter> infoTap_;
};

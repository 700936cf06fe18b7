#pragma once

#include "views/headerbars/HeaderBar.h"

// An overlay bar: a close control at the top left and an optional screen icon at the
// top right, over the content (which is not pushed below it). Zoom screens and screens
// opened with the override headerbar_type "close" carry it.
class HeaderBar_close : public HeaderBar {
public:
    explicit HeaderBar_close(Initialize& app);

protected:
    void layout() override;
};

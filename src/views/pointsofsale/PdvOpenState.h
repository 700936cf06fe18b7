#pragma once

#include "display/Node.h"

class Initialize;

// The open-state holder of the store rows (their child openMC): when first shown it
// loads the configuration's pdv_open_state_one_icon (a path under the server base URL),
// when set, into its inner box iconCont1, fitted inside and centred, fading in over
// 0.5 s. The row puts the store's open-state icon on the holder itself, over that box.
class PdvOpenState : public Node {
public:
    explicit PdvOpenState(Initialize& app);
    QString kind() const override { return QStringLiteral("PdvOpenState"); }

protected:
    void onFirstShown() override;

private:
    Initialize& app_;
    bool started_ = false;
};

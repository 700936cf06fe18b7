#pragma once

#include "display/Stage.h"

// A stage of sample drawing for the shell until the screen engine shows real screens:
// shapes, a gradient, a tinted bitmap, alpha, and a list in a scroll window that the
// pointer drags; tapping a tile toggles its tint.
void buildTestStage(Stage& stage);

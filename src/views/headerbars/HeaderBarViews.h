#pragma once

class Initialize;
class ViewFactory;

namespace HeaderBars {

// Registers the seven bar classes ("HeaderBar_" + a preset's headerbar_type), the
// tutorial's block toggle and the views they are made of. The engine makes a screen's
// bar with HeaderBarView::create.
void registerViews(ViewFactory& factory, Initialize& app);

} // namespace HeaderBars

#pragma once

class Initialize;
class ViewFactory;

// Registers the slideshow views by their class names: the slideshow element
// (slideshowRow), the fixed slideshow (fixed_slideShow) and the pager dot
// (PagerElement). Each takes the template of its name.
void registerSlideshowViews(ViewFactory& factory, Initialize& app);

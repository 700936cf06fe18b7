#pragma once

class ViewFactory;

// Registers the view classes of the app's own templates (spinner, preloader parts).
void registerCoreViews(ViewFactory& factory);

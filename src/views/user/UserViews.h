#pragma once

class Initialize;
class ViewFactory;

// The views of the user's own screens: the favourite and notification rows and the
// icon clips they hold.
void registerUserViews(ViewFactory& factory, Initialize& app);

#pragma once

class Initialize;
class ViewFactory;

// Registers the user views by the class names the server and the screen engine use:
// the on-screen keyboard (keyboard), the registration form (UserRegisterRow), the setting
// switches (settingRow, and BKP_settingRow on settingRow's template), the info element
// (infoRow), the analytics diagnostics element (firebaseRow), the favourite and
// notification rows and the icon clips they hold, each with the template of its name.
void registerUserViews(ViewFactory& factory, Initialize& app);

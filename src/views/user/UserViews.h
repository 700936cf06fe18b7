#pragma once

class Initialize;
class ViewFactory;

// Registers the user views by the class names the server and the screen engine use:
// the setting switches (settingRow, and BKP_settingRow on settingRow's template), the
// info element (infoRow) and the analytics diagnostics element (firebaseRow), each with
// the template of its name.
void registerUserViews(ViewFactory& factory, Initialize& app);

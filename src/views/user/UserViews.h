#pragma once

class Initialize;
class ViewFactory;

// Registers the user views by the class names the server and the screen engine use:
// the on-screen keyboard (keyboard) and the registration form (UserRegisterRow), each
// with the template of its name.
void registerUserViews(ViewFactory& factory, Initialize& app);

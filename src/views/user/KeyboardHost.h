#pragma once

#include "runtime/Events.h"

#include <memory>
#include <vector>

class Initialize;
class TextField;
class keyboard;

// Shows the app's on-screen keyboard for a few text fields: when one of them takes the
// focus the keyboard comes onto the stage (on top, at its bottom edge) with that field
// as its `focused`; its "close" key or a press above it takes it away again, and the
// field loses the focus. So does a focus that leaves the fields for anything else. The
// fields are told not to ask for the system keyboard. The keyboard also goes when the
// host does.
class KeyboardHost {
public:
    explicit KeyboardHost(Initialize& app);
    ~KeyboardHost();
    KeyboardHost(const KeyboardHost&) = delete;
    KeyboardHost& operator=(const KeyboardHost&) = delete;

    void attach(const std::shared_ptr<TextField>& field);
    // The keyboard on the stage now, or null.
    std::shared_ptr<keyboard> shown() const;
    void hide();

private:
    void show(const std::shared_ptr<TextField>& field);
    bool ownsFocus() const;

    Initialize& app_;
    std::vector<std::weak_ptr<TextField>> fields_;
    std::shared_ptr<keyboard> keyboard_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

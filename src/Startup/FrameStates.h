#pragma once

// A view with numbered states that an icon load can move on, and the preloader
// contract: the page preloader's foreground (the small waiting indicator, or any view
// the preloader shows) plays while the preloader is up and stops when it goes.
class FrameStates {
public:
    virtual ~FrameStates() = default;
    // Shows the next state.
    virtual void nextFrame() = 0;
    // Starts cycling through the states.
    virtual void play() = 0;
    // Stops cycling; the state shown stays.
    virtual void stop() {}
};

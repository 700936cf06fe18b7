#pragma once

// A view with numbered states that an icon load can move on: the two-state icon
// views and the small waiting indicator.
class FrameStates {
public:
    virtual ~FrameStates() = default;
    // Shows the next state.
    virtual void nextFrame() = 0;
    // Starts cycling through the states.
    virtual void play() = 0;
};

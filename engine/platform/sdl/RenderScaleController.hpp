// RenderScaleController: picks the share of the screen's resolution the 3D pass draws at, from
// how long frames take. Frames are judged in windows of kWindow: a window with half its frames
// long (over the budget by a quarter: a missed refresh) steps the scale down one level; a run of
// calm windows (at most one long frame each) steps it back up. A step up that the next window
// answers with a step down was too much: the wait before the next try doubles (up to
// kMaxCalmWindows), so a scale on the edge settles instead of swinging. The scale changes at most
// once a window, never every frame, and one hitch alone never steps it down.
#pragma once

#include <array>

namespace ts {

class RenderScaleController {
public:
    static constexpr std::array<float, 4> kLevels{1.f, 0.85f, 0.7f, 0.5f};
    static constexpr int kWindow = 30;           // frames
    static constexpr int kFirstCalmWindows = 4;  // before the first step up (2 s at 60 a second)
    static constexpr int kMaxCalmWindows = 64;

    // `budgetSeconds`: the time a frame may take (the display's refresh period).
    explicit RenderScaleController(double budgetSeconds = 1.0 / 60.0) : budget_(budgetSeconds) {}

    // After each frame, with the time it took (from the start of the last frame to the start of
    // this one). True when the scale changed.
    bool frameTook(double seconds);
    float scale() const { return kLevels[level_]; }

private:
    double budget_;
    int level_ = 0;        // into kLevels
    int frames_ = 0;       // in the current window
    int longFrames_ = 0;   // in the current window
    int calmWindows_ = 0;  // in a row, since the last change
    int calmNeeded_ = kFirstCalmWindows;
    bool justRaised_ = false;  // the last change was a step up, and no window has passed since
};

} // namespace ts

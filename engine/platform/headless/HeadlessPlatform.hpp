// HeadlessPlatform: the same game with no window and no sound. Frames are exactly 1/60 s on
// the tick clock, so a run with the same seed and script repeats frame for frame.
// There is no window to lose focus: loseFocus() and regainFocus() stand in for it (tests, and
// whoever plays a phone's trip to the background), between frames, after connect().
#pragma once

#include "engine/platform/Platform.hpp"

namespace ts {

class HeadlessPlatform : public Platform {
public:
    const char* name() const override { return "headless"; }
    bool headless() const override { return true; }
    void connect(World& world) override { world_ = &world; }
    bool pollEvents() override { return true; }
    int framesDue() override { return 1; }
    void draw(World&) override {}
    bool screenshot(const std::string& path) override;

    void loseFocus();
    void regainFocus();

private:
    World* world_ = nullptr;
};

} // namespace ts

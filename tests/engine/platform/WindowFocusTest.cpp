// The window's focus and minimising put the game in the background and bring it back, as the
// window's own events come; a page that says so itself (followFocus off) is left to say it.
#include "engine/runtime/World.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace ts;

namespace {

void sendWindowEvent(const SdlPlatform& platform, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(platform.window().handle());
    SDL_PushEvent(&e);
}

} // namespace

TEST(WindowFocus, FocusLostOrMinimisedIsTheBackgroundUntilBothAreUndone) {
    std::string why;
    auto platform = test::openOffscreen(90, 160, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    World world;
    platform->connect(world);
    platform->pollEvents();  // whatever the window said as it opened
    world.setInBackground(false);
    struct Step {
        Uint8 event;
        bool inBackground;  // after it
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true},  {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_FOCUS_LOST, true},  {SDL_WINDOWEVENT_RESTORED, true},      {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MOVED, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.event));
        sendWindowEvent(*platform, s.event);
        EXPECT_TRUE(platform->pollEvents());
        EXPECT_EQ(world.lifecycle().inBackground(), s.inBackground);
    }
    EXPECT_EQ(world.lifecycle().timesInBackground(), 2u);
}

TEST(WindowFocus, AWindowThatDoesNotFollowFocusLeavesItToItsOwner) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlPlatform::Config config;
    config.width = 90;
    config.height = 160;
    config.vsync = false;
    config.feedInput = false;
    config.followFocus = false;
    std::string why;
    auto platform = SdlPlatform::create(config, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    World world;
    platform->connect(world);
    sendWindowEvent(*platform, SDL_WINDOWEVENT_FOCUS_LOST);
    platform->pollEvents();
    EXPECT_FALSE(world.lifecycle().inBackground());
}

// The window and the world it shows may go in either order: a world destroyed first takes the
// window's hooks out of itself, and the window then touches nothing of it (its ads, its mixer,
// its input) as it polls or closes. Run under the sanitizers, a stale reach is a failure. (The
// game's tests see the window become the simulated ads' viewer and stop being it.)
#include "engine/media/AudioMixer.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <memory>

using namespace ts;

TEST(WindowLifetime, AWorldDestroyedBeforeItsWindowLeavesTheWindowNothingOfIt) {
    std::string why;
    auto platform = test::openOffscreen(90, 160, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    auto world = std::make_unique<World>();
    platform->connect(*world);
    world->setDraw([&] { platform->draw(*world); });
    // Until the sound device, opened after the first frame, plays the world's mixer.
    for (int i = 0; i < 300 && world->system<AudioMixer>().backend() == nullptr; ++i) {
        platform->pollEvents();
        world->runFrame();
        SDL_Delay(5);
    }
    EXPECT_NE(world->system<AudioMixer>().backend(), nullptr);

    world.reset();
    EXPECT_TRUE(platform->pollEvents());

    // The same window takes another world, and lets go of it as it closes.
    World next;
    platform->connect(next);
    EXPECT_NE(next.inputSource(), nullptr) << "the window's overlay feeds the world";
    EXPECT_TRUE(platform->pollEvents());
    platform.reset();
    EXPECT_EQ(next.inputSource(), nullptr) << "and goes with the window";
}

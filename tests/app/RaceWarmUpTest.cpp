// The window's warm-up before a scene's first frame: in the race, after the splash, no frame
// after it uploads a mesh or a picture or draws a kind of pass for the first time (a driver
// would stall on it).
#include "app/Game.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Clock.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <gtest/gtest.h>
#include <sstream>

using namespace ts;

TEST(RaceWarmUp, EveryDrawStateOfTheRaceIsWarmBeforeItsFirstFrame) {
    Game::registerTypes();
    World world;  // outlives the window, which lets go of the world's ads as it closes
    std::string why;
    auto platform = test::openOffscreen(180, 320, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    std::ostringstream err;
    Game::registerScenes(world, err);
    platform->connect(world);
    world.setDraw([&] { platform->draw(world); });
    // The splash first: it has nothing 3D, so its warm-up leaves the passes to the race's.
    ASSERT_TRUE(world.scenes().loadNow(0));
    world.runFrames(3);
    EXPECT_EQ(platform->renderer().stats().instances, 0u);
    // A level with a flight, sweepers and pickups, and the first one.
    for (int level : {0, 39}) {
        SCOPED_TRACE(level);
        world.store().writeInt(SavedKeys::SelectedLevel, level);
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
        ASSERT_TRUE(world.scenes().loadNow(2));
        const std::size_t meshesBefore = platform->renderer().coldUses(), uiBefore = platform->ui().coldUses();
        // The count-down (in frames of a tenth of a second), the start, some running, the pause
        // panel and back.
        for (int i = 0; i < 52; ++i) world.runFrame(Clock::kHeadlessFrame * 6);
        ASSERT_NE(GamePlay::instance.get(), nullptr);
        GamePlay::instance->PlayButton();
        world.runFrames(120);
        GamePlay::instance->PauseButton();
        world.runFrames(5);
        GamePlay::instance->ResumeButton();
        world.runFrames(30);
        EXPECT_EQ(platform->renderer().coldUses(), meshesBefore);
        EXPECT_EQ(platform->ui().coldUses(), uiBefore);
    }
    // The first frame drew: the warm-up covered what it needed, and the race drew meshes.
    EXPECT_GT(platform->renderer().stats().instances, 0u);
}

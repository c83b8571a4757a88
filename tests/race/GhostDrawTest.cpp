// The ghost as the window draws it (offscreen, 540x960, as a phone held upright): beside the
// player's runner in the shipped race, the track showing through it. With TAPSTRIDE_SHOT_DIR
// set, the pictures are written there as ghost.png and no-ghost.png to look at.
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/GhostChoice.hpp"
#include "core/SavedKeys.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/platform/sdl/Screenshot.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/GhostRunner.hpp"
#include "tests/support/OffscreenGl.hpp"
#include "tests/support/StandInGhost.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

bool samePixel(const FramePixels& a, const FramePixels& b, std::size_t i) {
    return a.rgba[i] == b.rgba[i] && a.rgba[i + 1] == b.rgba[i + 1] && a.rgba[i + 2] == b.rgba[i + 2];
}

void keep(const FramePixels& image, const char* name) {
    if (const char* dir = std::getenv("TAPSTRIDE_SHOT_DIR")) Screenshot::writePng(std::string(dir) + "/" + name, image);
}

}  // namespace

TEST(GhostDraw, TheGhostShowsBesideTheRunnerWithTheTrackThroughIt) {
    constexpr int kCharacter = 2;
    Game::registerTypes();
    World world;  // outlives the window
    std::string why;
    auto platform = openOffscreen(540, 960, false, why);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    std::ostringstream err;
    ASSERT_TRUE(Game::registerScenes(world, err)) << err.str();
    platform->connect(world);
    bool drawing = true;  // off while the race runs to its line: only the moments looked at
    world.setDraw([&] {
        if (drawing) platform->draw(world);
    });
    // The ghost a little ahead of the player's runner and a lane to its left, running.
    GhostMakerScope maker([&](const RunRecord&, std::string&) {
        return std::make_unique<StandInGhost>(
            [&](std::uint32_t) {
                const SceneObject& runner = *GamePlay::instance->player[kCharacter];
                const Transform& t = runner.transform();
                return GhostPose{t.position() + t.rotation() * glm::vec3(-1.1f, 0.f, -1.5f), t.rotation(), true};
            },
            100'000, 600);
    });
    world.system<GhostChoice>().set([] {
        RunRecord run;
        run.runner = 4;
        run.won = true;
        run.raceFrames = 600;
        return run;
    }());
    world.store().writeInt(SavedKeys::currentSelectedPlayer, kCharacter);
    ASSERT_TRUE(world.scenes().loadNow(2));
    RaceDriver driver(world, RaceDriver::Style::Careful);
    world.setInputSource(&driver);
    const std::size_t coldBefore = platform->renderer().coldUses();
    world.runFrames(420);  // the count-down, the start and a few seconds of running
    // The ghost comes after the scene's warm-up, which drew its blended pass already: no frame
    // waits for a driver to build it.
    EXPECT_EQ(platform->renderer().coldUses(), coldBefore);
    GhostRunner* ghostRunner = GhostRunner::instance.get();
    ASSERT_TRUE(ghostRunner && ghostRunner->ghost());
    SceneObject& ghost = *ghostRunner->ghost();
    EXPECT_GT(platform->renderer().stats().translucent, 0u);
    const FramePixels withGhost = platform->lastFrame();
    keep(withGhost, "ghost.png");

    // The same moment without the ghost, and with it opaque: where it stands, the translucent
    // ghost is neither the track alone nor a solid runner.
    ghost.setActive(false);
    platform->draw(world);
    const FramePixels without = platform->lastFrame();
    keep(without, "no-ghost.png");
    ghost.setActive(true);
    std::vector<MeshRenderer*> renderers;
    ghost.getComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) r->opacity = 1.f;
    platform->draw(world);
    const FramePixels solid = platform->lastFrame();
    ASSERT_EQ(withGhost.rgba.size(), without.rgba.size());
    std::size_t footprint = 0, seeThrough = 0, changed = 0;
    for (std::size_t i = 0; i < solid.rgba.size(); i += 4) {
        changed += !samePixel(withGhost, without, i);
        if (samePixel(solid, without, i)) continue;
        ++footprint;
        seeThrough += !samePixel(withGhost, solid, i) && !samePixel(withGhost, without, i);
    }
    EXPECT_GT(footprint, 1500u) << "the ghost is too small to see at this size";
    EXPECT_GT(seeThrough, footprint * 9 / 10);
    EXPECT_LE(changed, footprint) << "the ghost changed pixels outside its own";
    for (MeshRenderer* r : renderers) r->opacity = ghostRunner->opacity;

    // The gap at the line, then on the complete panel.
    drawing = false;
    for (int i = 0; i < 60 * 120 && !GamePlay::instance->isGameFinished; ++i) world.runFrame();
    ASSERT_EQ(GameConstant::playerWinValue, 1);
    drawing = true;
    world.runFrames(20);
    EXPECT_TRUE(ghostRunner->lineGap->object().activeInHierarchy());
    keep(platform->lastFrame(), "line-gap.png");
    drawing = false;
    world.runFrames(120);
    drawing = true;
    ghostRunner->newBest->setActive(true);  // as a win kept as the best run shows it
    // A faster win's gap, to see its minus sign (U+2212) drawn by the interface's font.
    ghostRunner->panelGap->text = GhostRunner::gapText(true, 575, 600);
    world.runFrame();
    EXPECT_TRUE(GamePlay::instance->levelCompletePanel->activeSelf());
    keep(platform->lastFrame(), "complete.png");
}

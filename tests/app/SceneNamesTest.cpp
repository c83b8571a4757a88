// Scenes loaded by their names: the command line, the race driver and the balance run find the
// race so, and clearing the saved store loads the main menu so; a registry that lists the scenes
// in another order plays the same.
#include "core/SavedKeys.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "menus/MainMenuScriptHandler.hpp"
#include "tests/support/FrontEnd.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/SourceTree.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// The shipped scenes and templates under a registry of its own, with the example scene where
// the race was.
void writeReorderedContent(const TempDir& dir) {
    std::filesystem::create_directory(dir.file("content"));
    for (const char* folder : {"scenes", "templates"})
        std::filesystem::create_directory_symlink(std::filesystem::canonical(kContent / folder), dir.file("content/") + folder);
    dir.write("content/scenes.json", R"([
  {"index": 0, "name": "Splash", "file": "scenes/Splash.json"},
  {"index": 1, "name": "MenuScene", "file": "scenes/Menu.json"},
  {"index": 2, "name": "Example", "file": "scenes/Example.json"},
  {"index": 4, "name": "Ads", "file": "scenes/Ads.json"},
  {"index": 5, "name": "Demo", "file": "scenes/Demo.json"},
  {"index": 6, "name": "AltMenu", "file": "scenes/AltMenu.json"},
  {"index": 9, "name": "Race", "file": "scenes/Race.json"}
]
)");
}

} // namespace

TEST(SceneNames, TheRaceIsFoundByItsNameWhereverTheRegistryListsIt) {
    TempDir dir;
    writeReorderedContent(dir);
    const std::string content = dir.file("content");
    const std::string data = dir.file("data");

    // A driven run starts in the race.
    auto driven =
        runGame({"--headless", "--content", content, "--data-dir", data, "--drive", "careful", "--level", "1", "--seed", "1"}, 120);
    EXPECT_EQ(driven.exitCode, 0) << driven.err;
    EXPECT_NE(driven.out.find("tapstride: race won after"), std::string::npos) << driven.out << driven.err;

    // --level and --character are counted in the race's arrays.
    auto level = runGame({"--headless", "--content", content, "--data-dir", data, "--level", "41", "--frames", "1"}, 60);
    EXPECT_EQ(level.exitCode, 2);
    EXPECT_NE(level.err.find("--level 41: the race has levels 1 to 40"), std::string::npos) << level.err;
    auto character = runGame({"--headless", "--content", content, "--data-dir", data, "--character", "6", "--frames", "1"}, 60);
    EXPECT_EQ(character.exitCode, 2);
    EXPECT_NE(character.err.find("--character 6: the race has characters 0 to 5"), std::string::npos) << character.err;

    // The balance run races it, in one process and in workers.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        auto sim = runGame({"--content", content, "sim", "--level", "1", "--runs", "1", "--csv", "--jobs", jobs}, 300);
        EXPECT_EQ(sim.exitCode, 0) << sim.err;
        EXPECT_NE(sim.out.find("\n1,water,"), std::string::npos) << sim.out << sim.err;
    }
}

TEST(SceneNames, ClearingTheStoreLoadsTheMenusOwnSceneByItsName) {
    freshRun();
    World world;
    world.scenes().registerScene(3, "MenuScene", "scenes/Menu.json");
    world.store().writeInt(SavedKeys::Consent, 1);
    std::vector<std::string> errors;
    ASSERT_TRUE(world.scenes().loadNow("MenuScene", &errors)) << (errors.empty() ? "" : errors.front());
    world.runFrame();
    ASSERT_FALSE(objectAt(world, "Canvas/Consent").activeInHierarchy());
    const std::uint64_t swaps = world.scenes().swaps();
    MainMenuScriptHandler::mmsh->ClearData();
    world.runFrames(2);
    EXPECT_EQ(world.scenes().swaps(), swaps + 1);
    EXPECT_EQ(world.scenes().activeName(), "MenuScene");
    EXPECT_TRUE(objectAt(world, "Canvas/Consent").activeInHierarchy()) << "the menu did not start again";
}

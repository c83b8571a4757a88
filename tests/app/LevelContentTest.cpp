// The shipped race levels as a player meets them: forty, ten to an environment, each chosen
// through the saved "SelectedLevel", each with a track of its own, harder and better paid as
// they go.
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"
#include "race/ObjectRotator.hpp"
#include "race/Pendulum.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

constexpr int kLevels = 40;

// The race scene loaded with `level` selected and its first frames run.
std::unique_ptr<World> raceWith(int level) {
    Game::registerTypes();
    auto world = std::make_unique<World>();
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(*world, err)) << err.str();
    world->store().writeInt(SavedKeys::SelectedLevel, level);
    world->store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    std::vector<std::string> errors;
    EXPECT_TRUE(world->scenes().loadNow(kRaceScene, &errors)) << (errors.empty() ? "" : errors.front());
    world->runFrames(2);
    return world;
}

// The levels whose content has been built (the others are objects without components or children).
std::vector<int> builtLevels(const GamePlay& game) {
    std::vector<int> out;
    for (std::size_t i = 0; i < game.levels.size(); ++i)
        if (!game.levels[i]->components().empty() || game.levels[i]->childCount() > 0) out.push_back(int(i));
    return out;
}

// How a race ended, to the frame and to the bit of the player's place.
struct Finish {
    int frames = 0;
    int winValue = 0;
    glm::vec3 player{0.f};
    bool operator==(const Finish&) const = default;
};

// A careful race of level `level` in the race scene that `start` gives the loader (a file or a
// document), loaded as a scene is: built, then its roots attached.
Finish raceOf(const std::function<void(SceneBuild&)>& start, int level, std::uint64_t seed) {
    World world;
    world.random().setSeed(seed);
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    SceneBuild build(world, "race", [&world](const std::string& f, std::vector<std::string>& e) { return world.scenes().templateRoot(f, e); });
    start(build);
    build.finish();
    EXPECT_TRUE(build.ok()) << (build.errors().empty() ? "" : build.errors().front());
    for (auto& root : build.takeRoots()) world.attach(std::move(root));
    RaceDriver driver(world, RaceDriver::Style::Careful);
    world.setInputSource(&driver);
    Finish f;
    for (; f.frames < 60 * 120; ++f.frames) {
        world.runFrame();
        if (!GamePlay::instance || GamePlay::instance->isGameFinished) break;
    }
    f.winValue = GameConstant::playerWinValue;
    if (GamePlay::instance) f.player = GamePlay::instance->player[std::size_t(GameConstant::playerIndex)]->transform().position();
    return f;
}

// What a level is made of, read off its scene object.
struct LevelShape {
    LevelManager::LevelsTypes env = LevelManager::LevelsTypes::water;
    std::vector<glm::vec3> path;
    float turning = 0.f;  // degrees of heading change along the player's path
    float highest = 0.f;
    int hurdles = 0;      // swinging and spinning hurdles in the player's lane
};

LevelShape shapeOf(SceneObject& level) {
    level.buildPendingContent();  // a level that has not shown is built for the look
    LevelShape s;
    auto* manager = level.getComponent<LevelManager>();
    s.env = manager->levelType;
    const WaypointPath& path = *manager->playerPath;
    for (int i = 0; i < path.pointCount(); ++i) s.path.push_back(path.point(i));
    for (std::size_t i = 2; i < s.path.size(); ++i) {
        const glm::vec3 a = s.path[i - 1] - s.path[i - 2], b = s.path[i] - s.path[i - 1];
        const float turn = std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z);
        s.turning += std::abs(glm::degrees(turn));
        s.highest = std::max(s.highest, s.path[i].y);
    }
    std::vector<Pendulum*> pendulums;
    std::vector<ObjectRotator*> rotators;
    level.getComponentsInChildren<Pendulum>(pendulums, true);
    level.getComponentsInChildren<ObjectRotator>(rotators, true);
    s.hurdles = int(pendulums.size());
    for (ObjectRotator* r : rotators) s.hurdles += r->speed > 0.f;  // the AI lane's sweepers turn the other way
    return s;
}

} // namespace

TEST(LevelContent, FortyLevelsTenToAnEnvironmentWithRisingRewards) {
    auto world = raceWith(0);
    GamePlay* game = GamePlay::instance.get();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->levels.size(), std::size_t(kLevels));
    ASSERT_NE(StoreScriptHandler::storeScript.get(), nullptr);
    const std::vector<int>& rewards = StoreScriptHandler::storeScript->rewardPerLevels;
    ASSERT_EQ(rewards.size(), std::size_t(kLevels));
    std::vector<LevelShape> shapes;
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        shapes.push_back(shapeOf(*game->levels[std::size_t(i)]));
        EXPECT_EQ(int(shapes.back().env), i / 10);
        if (i > 0) {
            EXPECT_GT(rewards[std::size_t(i)], rewards[std::size_t(i - 1)]);
        }
    }
    // Every track turns, each environment has tracks that climb, and no two are alike.
    for (int i = 0; i < kLevels; ++i) {
        EXPECT_GT(shapes[std::size_t(i)].turning, 20.f) << "level " << i + 1;
        for (int j = i + 1; j < kLevels; ++j) EXPECT_NE(shapes[std::size_t(i)].path, shapes[std::size_t(j)].path) << i + 1 << " " << j + 1;
    }
    for (int env = 0; env < 4; ++env) {
        float highest = 0.f;
        for (int i = env * 10; i < env * 10 + 10; ++i) highest = std::max(highest, shapes[std::size_t(i)].highest);
        EXPECT_GE(highest, 2.f) << "environment " << env;
    }
    // More hurdles as the game goes on: each environment's ten have more than the ten before.
    int previous = 0;
    for (int env = 0; env < 4; ++env) {
        int sum = 0;
        for (int i = env * 10; i < env * 10 + 10; ++i) sum += shapes[std::size_t(i)].hurdles;
        EXPECT_GT(sum, previous) << "environment " << env;
        previous = sum;
    }
    EXPECT_GT(shapes.back().hurdles, 2 * shapes.front().hurdles);
}

TEST(LevelContent, EveryLevelIsReachedThroughTheSelectedLevel) {
    const char* envs[] = {"WaterEnv", "JungleEnv", "DesertEnv", "RockEnv"};
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        auto world = raceWith(level);
        GamePlay* game = GamePlay::instance.get();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->currentLevel, level);
        for (int other = 0; other < kLevels; ++other)
            EXPECT_EQ(game->levels[std::size_t(other)]->activeSelf(), other == level) << "level object " << other + 1;
        for (int env = 0; env < 4; ++env)
            EXPECT_EQ(world->find(std::string("Environments/") + envs[env]) != nullptr, env == level / 10) << envs[env];
        EXPECT_EQ(game->levelNoTextLeft->text, std::to_string(level + 1));
        EXPECT_EQ(game->levelNoTextRight->text, level + 2 <= 40 ? std::to_string(level + 2) : "0");
        // The player's character runs on this level's path.
        auto* manager = game->levels[std::size_t(level)]->getComponent<LevelManager>();
        auto* follower = game->player[std::size_t(GameConstant::playerIndex)]->getComponent<PathFollower>();
        EXPECT_EQ(follower->path.get(), manager->playerPath.get());
    }
}

TEST(LevelContent, ARaceBuildsOnlyTheLevelItRacesAndTheNextOrARestartOnlyItsOwn) {
    auto world = raceWith(5);
    // The level raced: built, shown, the one the race setup and the runner use.
    auto raced = [&](int level) {
        GamePlay* game = GamePlay::instance.get();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(builtLevels(*game), std::vector<int>{level});
        SceneObject& object = *game->levels[std::size_t(level)];
        EXPECT_TRUE(object.activeInHierarchy());
        auto* manager = object.getComponent<LevelManager>();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(LevelManager::instance.get(), manager);
        auto* follower = game->player[std::size_t(GameConstant::playerIndex)]->getComponent<PathFollower>();
        EXPECT_EQ(follower->path.get(), manager->playerPath.get());
        EXPECT_NE(object.findChild("TakeOffScene"), nullptr);
    };
    raced(5);
    Ref<SceneObject> before = GamePlay::instance->levels[5];
    auto untilNewScene = [&] {
        const std::uint64_t swaps = world->scenes().swaps();
        for (int i = 0; i < 600 && world->scenes().swaps() == swaps; ++i) world->runFrame();
        world->runFrames(2);
    };
    GamePlay::instance->LevelComplete();  // Next is on the complete panel: the win opens level 6
    GamePlay::instance->next();
    untilNewScene();
    raced(6);
    Ref<SceneObject> sixth = GamePlay::instance->levels[6];
    GamePlay::instance->Restart();
    untilNewScene();
    raced(6);
    // Each race builds its level anew; the last one's is gone with its scene.
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_EQ(sixth.get(), nullptr);
}

// Built from its part file when it shows, a level races to the same frame and the same place as
// the same content built with the scene (the way every level was built before).
TEST(LevelContent, ALevelFromItsPartRacesExactlyAsTheSameLevelBuiltWithTheScene) {
    Game::registerTypes();
    const std::string content = TAPSTRIDE_CONTENT_DIR;
    for (int level : {3, 27}) {
        // The sanitizer build races one level of the two: each is four whole races.
        if (test::kSanitized && level != 3) continue;
        SCOPED_TRACE("level " + std::to_string(level + 1));
        Json scene, part;
        std::string why;
        ASSERT_TRUE(JsonText::readFile(content + "/scenes/Race.json", scene, why)) << why;
        ASSERT_TRUE(JsonText::readFile(content + "/scenes/Race/Level" + std::to_string(level) + ".json", part, why)) << why;
        for (Json& root : scene["objects"])
            if (root["name"] == "Levels") {
                Json& shell = root["children"][std::size_t(level)];
                shell.erase("content");
                shell["components"] = part["components"];
                shell["children"] = part["children"];
            }
        for (std::uint64_t seed : {1u, 4u}) {
            const Finish fromPart = raceOf([&](SceneBuild& b) { b.startFile(content + "/scenes/Race.json"); }, level, seed);
            const Finish inlined = raceOf([&](SceneBuild& b) { b.startJson(scene); }, level, seed);
            EXPECT_GT(fromPart.frames, 60 * 5);
            EXPECT_NE(fromPart.winValue, 0);
            EXPECT_EQ(fromPart, inlined) << "frames " << fromPart.frames << " and " << inlined.frames;
        }
    }
}

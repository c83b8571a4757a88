// Whole races of the shipped race scene, played headless by the race driver: every level can be
// won by a careful player and is lost by one who holds all the way or never touches.
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "audio/SoundManager.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/PlayerMove.hpp"

#include <gtest/gtest.h>
#include <sstream>

using namespace ts;

namespace {

constexpr int kRaceScene = 2;
constexpr int kMaxFrames = 60 * 120;  // two minutes of game time

struct RaceResult {
    bool finished = false;
    int winValue = 0;
    bool completePanel = false;
    bool failPanel = false;
    int coins = 0;
    int frames = 0;
};

RaceResult race(int level, int character, RaceDriver::Style style, std::uint64_t seed) {
    Game::registerTypes();
    GameConstant::resetForTests();
    GamePlay::instance = nullptr;
    PlayerMove::instance = nullptr;
    StoreScriptHandler::storeScript = nullptr;
    SoundManager::_SoundManager = nullptr;
    World world;
    world.random().setSeed(seed);
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::currentSelectedPlayer, character);
    std::vector<std::string> errors;
    EXPECT_TRUE(world.scenes().loadNow(kRaceScene, &errors)) << (errors.empty() ? "" : errors.front());
    RaceDriver driver(world, style);
    world.setInputSource(&driver);
    RaceResult r;
    for (; r.frames < kMaxFrames; ++r.frames) {
        world.runFrame();
        GamePlay* game = GamePlay::instance.get();
        if (!game) break;
        // Past the end and the panel's wait.
        if (game->isGameFinished && (game->levelCompletePanel->activeSelf() || game->levelFailPanel->activeSelf())) break;
    }
    if (GamePlay* game = GamePlay::instance.get()) {
        r.finished = game->isGameFinished;
        r.completePanel = game->levelCompletePanel->activeSelf();
        r.failPanel = game->levelFailPanel->activeSelf();
    }
    r.winValue = GameConstant::playerWinValue;
    r.coins = world.store().readInt(SavedKeys::TotalCoinsEarned, 0);
    return r;
}

int shippedLevels() {
    Game::registerTypes();
    World world;
    std::ostringstream err;
    Game::registerScenes(world, err);
    world.scenes().loadNow(kRaceScene);
    return GamePlay::instance ? int(GamePlay::instance->levels.size()) : 0;
}

} // namespace

TEST(RaceRun, EveryShippedLevelCanBeWonAndIsLostByHoldingOrIdling) {
    const int levels = shippedLevels();
    ASSERT_GE(levels, 3);
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        RaceResult careful = race(level, level % 6, RaceDriver::Style::Careful, 11);
        EXPECT_TRUE(careful.finished);
        EXPECT_EQ(careful.winValue, 1);
        EXPECT_TRUE(careful.completePanel);
        EXPECT_FALSE(careful.failPanel);
        EXPECT_GT(careful.coins, 0);

        RaceResult careless = race(level, 0, RaceDriver::Style::Careless, 11);
        EXPECT_TRUE(careless.finished);
        EXPECT_EQ(careless.winValue, 2);
        EXPECT_TRUE(careless.failPanel);
        EXPECT_FALSE(careless.completePanel);

        RaceResult idle = race(level, 0, RaceDriver::Style::Idle, 11);
        EXPECT_EQ(idle.winValue, 2);  // the AI racer reaches the line
        EXPECT_TRUE(idle.failPanel);
    }
}

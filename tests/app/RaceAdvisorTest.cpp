// The race advisor's hints, followed by an input of the test's own a few frames late (as the
// browser test's touches come), win the shipped first level race after race; the advisor
// itself never touches the input: a race with it on runs frame for frame as one without it.
#include "app/RaceAdvisor.hpp"
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <deque>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

bool loadRace(World& world, int level) {
    Game::registerTypes();
    std::ostringstream err;
    if (!Game::registerScenes(world, err)) return false;
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);
    return world.scenes().loadNow(kRaceScene);
}

// Does what the advisor said `lag` frames ago: taps the start control, holds, or lets go.
class HintFollower : public InputSource {
public:
    HintFollower(RaceAdvisor& advisor, std::size_t lag) : advisor_(advisor), lag_(lag) {}
    void poll(Input& input, std::uint64_t) override {
        said_.push_back(advisor_.hint());
        if (said_.size() > lag_ + 1) said_.pop_front();
        const RaceAdvisor::Hint hint = said_.front();
        GamePlay* game = GamePlay::instance.get();
        if (hint == RaceAdvisor::Hint::Start && game && game->countDownNumbers.size() >= 5 &&
            game->countDownNumbers[4]->activeInHierarchy())
            input.click(*game->countDownNumbers[4]);
        input.setTouching(hint == RaceAdvisor::Hint::Hold);
    }

private:
    RaceAdvisor& advisor_;
    std::size_t lag_;
    std::deque<RaceAdvisor::Hint> said_;
};

struct RaceEnd {
    bool ended = false;
    int winValue = 0;
    int frames = 0;
};

RaceEnd runToResult(World& world) {
    RaceEnd f;
    for (; f.frames < kMaxFrames; ++f.frames) {
        world.runFrame();
        GamePlay* game = GamePlay::instance.get();
        if (game && game->isGameFinished) {
            f.ended = true;
            break;
        }
    }
    f.winValue = GameConstant::playerWinValue;
    return f;
}

}  // namespace

TEST(RaceAdvisor, ItsHintsFollowedLateWinTheFirstLevelEachTimeItIsRaced) {
    // Frames between the hint and the touch: none, a browser's usual, a slow one's.
    for (std::size_t lag : {0u, 3u, 6u}) {
        // The sanitizer build follows the slowest lag only (each lag races level 1 twice).
        if (test::kSanitized && lag != 6u) continue;
        SCOPED_TRACE("lag " + std::to_string(lag));
        World world;
        world.random().setSeed(9);
        ASSERT_TRUE(loadRace(world, 0));
        RaceAdvisor& advisor = world.system<RaceAdvisor>();
        std::vector<RaceAdvisor::Hint> heard;
        bool ghost = false, newBest = false;
        std::string lineGap, panelGap;
        advisor.onReport([&](const RaceAdvisor::Report& r) {
            if (r.hint != RaceAdvisor::Hint::None && (heard.empty() || heard.back() != r.hint)) heard.push_back(r.hint);
            ghost = ghost || r.ghost;
            newBest = newBest || r.newBest;
            if (!r.lineGap.empty()) lineGap = r.lineGap;
            if (!r.panelGap.empty()) panelGap = r.panelGap;
        });
        HintFollower follower(advisor, lag);
        world.setInputSource(&follower);
        // Again in the same world, as Restart races it: the second race gets a driver of its own.
        for (int race = 0; race < 2; ++race) {
            SCOPED_TRACE("race " + std::to_string(race));
            if (race > 0) {
                ASSERT_TRUE(world.scenes().loadNow(kRaceScene));
            }
            heard.clear();
            ghost = newBest = false;
            lineGap.clear();
            panelGap.clear();
            const RaceEnd f = runToResult(world);
            ASSERT_TRUE(f.ended);
            EXPECT_EQ(f.winValue, 1);
            world.runFrames(4 * 60);                             // the complete panel comes in
            EXPECT_EQ(advisor.hint(), RaceAdvisor::Hint::None);  // over: nothing more to do
            ASSERT_GE(heard.size(), 4u);
            EXPECT_EQ(heard.front(), RaceAdvisor::Hint::Start);
            // It waits in front of a hurdle at least once.
            EXPECT_NE(std::find(heard.begin(), heard.end(), RaceAdvisor::Hint::Wait), heard.end());
            // The first win is kept as the level's best, which the second race shows as its ghost,
            // with the gap to it at the line and on the panel.
            EXPECT_EQ(ghost, race > 0);
            EXPECT_EQ(!lineGap.empty(), race > 0) << lineGap;
            EXPECT_EQ(panelGap, lineGap);
            EXPECT_TRUE(newBest || race > 0);
        }
    }
}

TEST(RaceAdvisor, NeverTouchesTheInput) {
    // Alone it plays nothing: the start control is never tapped.
    {
        World world;
        ASSERT_TRUE(loadRace(world, 0));
        RaceAdvisor& advisor = world.system<RaceAdvisor>();
        world.runFrames(30 * 60);
        ASSERT_NE(GamePlay::instance.get(), nullptr);
        EXPECT_FALSE(GamePlay::instance->isGameStarted);
        EXPECT_EQ(advisor.hint(), RaceAdvisor::Hint::Start);
    }
    // Beside a player (here the careless driver), the race is the same to the frame.
    RaceEnd alone, advised;
    for (bool withAdvisor : {false, true}) {
        World world;
        world.random().setSeed(3);
        ASSERT_TRUE(loadRace(world, 0));
        if (withAdvisor) world.system<RaceAdvisor>();
        RaceDriver driver(world, RaceDriver::Style::Careless, RaceDriver::forSeed(3));
        world.setInputSource(&driver);
        (withAdvisor ? advised : alone) = runToResult(world);
    }
    ASSERT_TRUE(alone.ended);
    EXPECT_EQ(advised.frames, alone.frames);
    EXPECT_EQ(advised.winValue, alone.winValue);
    EXPECT_EQ(alone.winValue, 2);
}

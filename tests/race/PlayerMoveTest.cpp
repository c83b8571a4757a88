// The player runner: both racers held until the race starts, the AI racer off on its own, the
// player's character running exactly while the screen is held, and the ends of the race.
#include "tests/race/RaceTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Measures the straight line from the racer's starting point, with y and z at 0 and x given by its
// lane: 0 for the player, 2 for the rival. It equals the distance run only because the tracks are
// straight.
float travelled(const SceneObject& racer, float startX) { return glm::distance(racer.transform().position(), {startX, 0.f, 0.f}); }

} // namespace

TEST(RaceRunner, BothRacersWaitForTheStartEvenWhileTouched) {
    RaceRig rig;
    rig.touch.down = true;
    rig.world.runFrames(90);
    // An assertion that ends the test on failure: without a path a follower could not move anyway,
    // and the zero distances below would prove nothing about waiting for the start.
    ASSERT_EQ(rig.playerFollower->path.get(), rig.playerPath);  // the level gave the paths
    for (PathFollower* f : {rig.playerFollower, rig.rivalFollower}) EXPECT_TRUE(f->isPaused()) << f->object().name();
    EXPECT_FALSE(rig.playerAnim->getBool("canRun"));
    EXPECT_FALSE(rig.rivalAnim->getBool("canRun"));
    EXPECT_FLOAT_EQ(travelled(*rig.player, 0.f), 0.f);
    EXPECT_FLOAT_EQ(travelled(*rig.rival, 2.f), 0.f);
}

TEST(RaceRunner, TheAiRacerSetsOffInTheFirstFrameOfTheRaceWithoutATouch) {
    RaceRig rig;
    rig.startRace();
    rig.world.runFrame();
    EXPECT_TRUE(rig.rivalFollower->isMoving());
    EXPECT_TRUE(rig.rivalAnim->getBool("canRun"));
    // The same frame that releases the rival must leave the player paused, because no touch is
    // down.
    EXPECT_TRUE(rig.playerFollower->isPaused());
    EXPECT_FALSE(rig.playerAnim->getBool("canRun"));

    // Sixty frames are one second, so the distance covered can be compared directly with the pace
    // in units per second.
    rig.world.runFrames(60);
    EXPECT_NEAR(travelled(*rig.rival, 2.f), RaceRig::kRivalPace, 0.1f);
    EXPECT_FLOAT_EQ(travelled(*rig.player, 0.f), 0.f);
}

TEST(RaceRunner, ThePlayerRunsWhileTouchedAndStopsOnRelease) {
    RaceRig rig;
    rig.startRace();
    // One untouched frame of the race comes first, so the press below is seen as a change during
    // the race and not as a finger already down at the start.
    rig.world.runFrame();

    rig.touch.down = true;
    rig.world.runFrame();
    EXPECT_TRUE(rig.playerFollower->enabled());
    EXPECT_TRUE(rig.playerFollower->isMoving());
    EXPECT_FLOAT_EQ(rig.playerFollower->speed, PlayerMove::kRunSpeed);
    EXPECT_TRUE(rig.playerAnim->getBool("canRun"));
    // Together with the frame of the press these make sixty frames with the screen held.
    rig.world.runFrames(59);

    rig.touch.down = false;
    // From press to release 61 frames are run, but the distance checked below allows just sixty
    // steps of movement. The tolerance of 1e-3 is too tight for one step more or less, so a change
    // in the order of touch handling and movement would show here.
    rig.world.runFrame();
    EXPECT_TRUE(rig.playerFollower->isPaused());
    EXPECT_FALSE(rig.playerAnim->getBool("canRun"));
    const glm::vec3 stoppedAt = rig.player->transform().position();
    // Sixty frames held: one second at the pace the movement was built with (the scene's); the
    // runner's 5 is the speed value for the next movement built.
    EXPECT_NEAR(travelled(*rig.player, 0.f), RaceRig::kPlayerPace, 1e-3f);

    rig.world.runFrames(30);
    // Compared without a tolerance: a paused follower must not write even a slightly different
    // position.
    EXPECT_EQ(rig.player->transform().position(), stoppedAt);
    rig.touch.down = true;  // and again
    rig.world.runFrames(30);
    EXPECT_GT(travelled(*rig.player, 0.f), RaceRig::kPlayerPace + 1.f);
}

TEST(RaceRunner, APowerUpKeepsThePlayerRunningWithoutATouch) {
    RaceRig rig;
    rig.startRace();
    // The state is set by hand, with no pickup involved, so this checks the runner's own rule: in
    // powerUp the missing touch does not pause the player.
    rig.game->gamePlayType = GameplayType::powerUp;
    rig.world.runFrames(60);
    EXPECT_TRUE(rig.playerFollower->isMoving());
    EXPECT_GT(travelled(*rig.player, 0.f), 2.f);
}

TEST(RaceRunner, FinishingStopsBothRacersAndReportsOnlyARacersResult) {
    struct Case {
        int racer;
        int winValue;  // 0: no result reported
        bool raceOver;
    };
    // Racer 0 is the player, whose finish is a win (1); racer 1 is the rival, whose finish is a
    // loss for the player (2). Index 2 is neither: both racers still stop, but no result is stored
    // and the race is not marked as finished.
    for (const Case& c : {Case{0, 1, true}, Case{1, 2, true}, Case{2, 0, false}}) {
        SCOPED_TRACE("GameFinish(" + std::to_string(c.racer) + ")");
        RaceRig rig;
        rig.startRace();
        rig.touch.down = true;
        rig.world.runFrames(30);
        // The value is static and outlives a rig, so it is cleared right before the call. Whatever
        // is read afterwards was then written by GameFinish, and 0 really means that nothing was
        // reported.
        GameConstant::playerWinValue = 0;

        rig.runner->GameFinish(c.racer);
        for (PathFollower* f : {rig.playerFollower, rig.rivalFollower}) EXPECT_FALSE(f->isMoving()) << f->object().name();
        EXPECT_FALSE(rig.playerAnim->getBool("canRun"));
        EXPECT_FALSE(rig.rivalAnim->getBool("canRun"));
        // The bodies turn kinematic as well, so forces and gravity no longer move the racers once
        // their followers have stopped.
        EXPECT_TRUE(rig.playerBody->isKinematic);
        EXPECT_TRUE(rig.rivalBody->isKinematic);
        EXPECT_EQ(GameConstant::playerWinValue, c.winValue);
        EXPECT_EQ(rig.game->isGameFinished, c.raceOver);

        const glm::vec3 at = rig.player->transform().position();
        // The panels are checked after this wait of over three seconds, not straight after the
        // call. The same wait shows that a held touch cannot set a finished player running again.
        rig.world.runFrames(200);  // still touched
        EXPECT_EQ(rig.player->transform().position(), at);
        EXPECT_EQ(rig.completePanel->activeSelf(), c.winValue == 1);
        EXPECT_EQ(rig.failPanel->activeSelf(), c.winValue == 2);
    }
}

TEST(RaceRunner, AFailedPlayerDancesAndTheRaceIsLost) {
    RaceRig rig;
    rig.startRace();
    rig.touch.down = true;
    rig.world.runFrames(30);

    // Index 0 is the player. The stored result is 2, the same as when the rival finishes first, so
    // the fail panel serves both ways of losing.
    rig.runner->GamelevelFailed(0);
    EXPECT_TRUE(rig.playerAnim->getBool("isDance"));
    EXPECT_FALSE(rig.playerAnim->getBool("canRun"));
    EXPECT_FALSE(rig.playerFollower->isMoving());
    EXPECT_FALSE(rig.rivalFollower->isMoving());
    EXPECT_EQ(GameConstant::playerWinValue, 2);
    rig.world.runFrames(150);
    EXPECT_TRUE(rig.failPanel->activeSelf());
}

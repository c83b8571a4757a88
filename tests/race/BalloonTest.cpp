// The balloon scenes: the landing walk of both figures, which only the player's figure ends,
// and the take-off walk of the winner's figure to the balloon.
#include "race/FlyBalloon.hpp"
#include "race/LandBalloonPlayer.hpp"
#include "tests/race/TrackTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// The Animator goes on the child, so walking() has to search below the figure to find it. The
// returned reference is to the figure itself, whose position the tests measure.
SceneObject& figure(World& w, const std::string& name, glm::vec3 at) {
    SceneObject& o = w.createObject(name);
    o.transform().setPosition(at);
    SceneObject& model = w.createObject("Model", &o);  // the walk bobs the model, not the figure
    addRegistered<Animator>(model).controller = "walker";
    return o;
}

SceneObject& point(World& w, const std::string& name, glm::vec3 at) {
    SceneObject& o = w.createObject(name);
    o.transform().setPosition(at);
    return o;
}

// Dereferences the search result unchecked, so pass only objects built by figure(); one from
// point() has no Animator.
bool walking(const SceneObject& o) { return o.getComponentInChildren<Animator>(true)->getBool("canWalk"); }
float z(const SceneObject& o) { return o.transform().position().z; }

} // namespace

TEST(RaceBalloon, TheLandingWalkStopsBothFiguresWhenThePlayersArrives) {
    freshRace();
    World w;
    SceneObject& mine = figure(w, "PlayerFigure", {0.f, 0.f, 0.f});
    SceneObject& theirs = figure(w, "EnemyFigure", {4.f, 0.f, 0.f});
    auto& landing = addRegistered<LandBalloonPlayer>(w.createObject("Landing"));
    landing.player = &mine;
    landing.enemyOne = &theirs;
    landing.finalPointPlayer = &point(w, "PlayerSpot", {0.f, 0.f, -3.f});
    // Five units to walk against the player's three at the same speed, so the enemy can't have
    // arrived when the player does. If it halts at -3, the player's arrival halted it.
    landing.finalPointEnemy = &point(w, "EnemySpot", {4.f, 0.f, -5.f});  // farther away
    w.runFrames(30);
    EXPECT_FLOAT_EQ(z(mine), 0.f) << "idle until told";

    landing.StartMoving();
    w.runFrames(60);
    EXPECT_NEAR(z(mine), -1.f, 1e-4f) << "one unit a second";
    EXPECT_NEAR(z(theirs), -1.f, 1e-4f);
    EXPECT_TRUE(walking(mine) && walking(theirs));

    landing.StopMoving();
    // Half a second, in which a figure still walking would get to -1.5.
    w.runFrames(30);
    EXPECT_NEAR(z(mine), -1.f, 1e-4f);
    EXPECT_FALSE(walking(mine) || walking(theirs));

    landing.StartMoving();
    // Two units remain, or 120 frames. The extra 60 would take an enemy that kept walking to -4,
    // well outside the tolerance below.
    w.runFrames(180);
    EXPECT_FALSE(landing.canMove);
    EXPECT_NEAR(z(mine), -3.f, 0.1f);
    EXPECT_NEAR(z(theirs), -3.f, 0.1f) << "stops short of its own spot";
    EXPECT_FALSE(walking(mine) || walking(theirs));

    landing.StartMoving();  // after the arrival: cleared again before anyone walks
    w.runFrames(2);
    EXPECT_FALSE(landing.canMove);
    EXPECT_NEAR(z(theirs), -3.f, 0.1f);
}

TEST(RaceBalloon, TheWinnersFigureWalksToTheBalloonOnceTheRaceIsOverAndSetsItRising) {
    struct Case {
        int winValue;
        // Also indexes `figures`, so -1 must never reach that array.
        int walker;  // index of the figure that walks, -1 none
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, -1}}) {
        SCOPED_TRACE("playerWinValue " + std::to_string(c.winValue));
        freshRace();
        World w;
        GamePlay& race = raceFlags(w);
        // Static, so it outlives each World; every case sets it anew before the first frame.
        GameConstant::playerWinValue = c.winValue;
        SceneObject* figures[] = {&figure(w, "PlayerFigure", {0.f, 0.f, 0.f}), &figure(w, "EnemyFigure", {3.f, 0.f, 0.f})};
        SceneObject& balloon = w.createObject("Balloon");
        auto& rise = addRegistered<Animator>(balloon);
        rise.controller = "balloon";
        // Starts disabled, so finding it enabled later proves that the arrival switched it on.
        rise.setEnabled(false);
        auto& takeOff = addRegistered<FlyBalloon>(balloon);
        for (int i = 0; i < 2; ++i) {
            // Both start hidden, so the one found active after the first frames was shown by the
            // take-off component.
            figures[i]->setActive(false);
            takeOff.players.emplace_back(figures[i]);
            // Each target lies two units ahead of its own figure: at one unit a second, -1 after
            // 60 frames and -2 after 120.
            takeOff.movePoints.emplace_back(&point(w, "Step", figures[i]->transform().position() + glm::vec3(0.f, 0.f, -2.f)));
        }
        w.runFrames(30);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(figures[i]->activeSelf(), i == c.walker) << "figure " << i;
        // With no winner there is no walk to follow, and figures[-1] would be out of bounds.
        if (c.walker < 0) continue;
        SceneObject& winner = *figures[c.walker];
        EXPECT_FLOAT_EQ(z(winner), 0.f) << "waits for the end of the race";

        race.isGameFinished = true;
        w.runFrames(60);
        EXPECT_NEAR(z(winner), -1.f, 1e-4f);
        EXPECT_TRUE(walking(winner));
        EXPECT_FALSE(rise.enabled());
        w.runFrames(60);
        EXPECT_TRUE(rise.enabled()) << "arrived: the balloon rises";
        EXPECT_NEAR(z(winner), -2.f, 1e-4f);
        EXPECT_TRUE(walking(winner)) << "the walk step runs after the arrival step";
    }
}

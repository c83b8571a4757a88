// What the track does to the racers: hurdles (PlayerController), the finishing line and the
// checkpoints a racer respawns at.
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Collision.hpp"
#include "race/CheckPointSave.hpp"
#include "race/FinishingLine.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The rig with a hit effect template (detached, as a loaded template is) on both racers.
struct HurdleRace : RaceRig {
    // Owned by the rig and never attached to the world. As a member of the derived struct it is
    // built after the base's world and destroyed before it. The HitEffect the tests find later is
    // a different object: it goes away after its time while this one stays.
    std::unique_ptr<SceneObject> effect = world.makeDetached("HitEffect");
    HurdleRace() {
        effect->adoptChild(world.makeDetached("Spark"));
        // The base constructor has already made both racers, and the two controllers share this
        // one template.
        for (SceneObject* r : {player, rival}) r->getComponent<PlayerController>()->paricles = effect.get();
    }
    const std::vector<int>& vibrations() { return world.vibration().requests(); }
};

} // namespace

TEST(RaceHurdle, APlayerMeetingAHurdleLosesWithOneShortVibrationAndAPassingEffect) {
    HurdleRace rig;
    rig.startRace();
    rig.touch.down = true;
    rig.world.runFrames(30);
    SceneObject& hammer = rig.world.createObject("Hammer");
    hammer.setTag("Hurdle");
    addRegistered<BoxCollider>(hammer);
    // Five units above a racer whose sphere has radius 0.4, so there is no contact yet. The empty
    // vibration list below shows that a hurdle merely being in the scene does nothing.
    hammer.transform().setPosition(rig.player->transform().position() + glm::vec3(0.f, 5.f, 0.f));
    rig.world.runFrames(3);
    ASSERT_THAT(rig.vibrations(), IsEmpty());

    LogCapture log;
    hammer.transform().setPosition(rig.player->transform().position());  // the swing comes down on it
    // Moving the object reports nothing by itself; the contact comes from a later physics step.
    // The loop stops at the first vibration and runs at most five frames, so a missed contact
    // fails the checks below and does not hang the test.
    int frames = 0;
    while (rig.vibrations().empty() && frames++ < 5) rig.world.runFrame();
    EXPECT_EQ(log.count("Hurdle Player meet"), 1);
    EXPECT_EQ(log.count("Hurdle AI meet"), 0);
    EXPECT_TRUE(rig.playerAnim->getBool("isDance"));
    EXPECT_EQ(GameConstant::playerWinValue, 2);
    // A Ref, because the object is destroyed during the test: it turns false then, where a raw
    // pointer would dangle.
    Ref<SceneObject> spark(rig.world.find("HitEffect"));
    ASSERT_TRUE(spark);
    EXPECT_LT(glm::distance(spark->transform().position(), rig.player->transform().position()), 1e-4f);

    // At 60 frames a second, 299 frames are just under 5 s, so the effect must still be there and
    // the next frame must remove it. The single 100 in the list also shows that a lasting contact
    // does not vibrate again.
    rig.world.runFrames(299);  // still touching the hammer, and still held
    EXPECT_THAT(rig.vibrations(), ElementsAre(100));
    EXPECT_TRUE(spark);
    EXPECT_TRUE(rig.failPanel->activeSelf());
    rig.world.runFrame();
    EXPECT_FALSE(spark) << "the effect lasts 5 s";
}

TEST(RaceHurdle, AnAiRacerMeetingAHurdleLeavesAndTheRaceGoesOn) {
    HurdleRace rig;
    rig.startRace();
    rig.world.runFrames(30);
    PlayerController& ai = *rig.rival->getComponent<PlayerController>();
    SceneObject& wall = rig.world.createObject("Wall");
    SceneObject& bar = rig.world.createObject("Bar");
    bar.setTag("Hurdle");
    LogCapture log;

    Collision hit;
    // The handler is called directly with only the object set, so the outcome rests on that
    // object's tag and not on where the racers are.
    hit.object = &wall;
    ai.onCollision(hit);
    EXPECT_TRUE(rig.rival->activeSelf()) << "only hurdles count";
    EXPECT_THAT(rig.vibrations(), IsEmpty());

    hit.object = &bar;
    ai.onCollision(hit);
    EXPECT_EQ(log.count("Hurdle AI meet"), 1);
    EXPECT_THAT(rig.vibrations(), ElementsAre(100));
    EXPECT_FALSE(rig.rival->activeSelf());
    EXPECT_NE(rig.world.find("HitEffect"), nullptr);

    rig.touch.down = true;
    rig.world.runFrames(60);
    EXPECT_FALSE(rig.game->isGameFinished);
    EXPECT_TRUE(rig.playerFollower->isMoving());
    // Losing the rival left the result open: the finish still goes through and records 1.
    rig.runner->GameFinish(0);  // the player can still win
    EXPECT_EQ(GameConstant::playerWinValue, 1);
}

TEST(RaceFinish, TheLineEndsTheRaceForTheRacerThatCrossesIt) {
    struct Case {
        const char* tag;
        int winValue;  // 0: the race goes on
    };
    // Every case builds its own rig, because a finished race leaves its flags and statics changed.
    for (const Case& c : {Case{"Player", 1}, Case{"AI", 2}, Case{"Untagged", 0}, Case{"Hurdle", 0}}) {
        SCOPED_TRACE(c.tag);
        RaceRig rig;
        rig.startRace();
        rig.world.runFrames(10);
        SceneObject& line = rig.world.createObject("FinishLine");
        addRegistered<BoxCollider>(line).isTrigger = true;
        auto& finish = addRegistered<FinishingLine>(line);
        // The rig's racers already carry their tags; any other tag goes on a new object with its
        // own collider. The std::string is needed because == on two char pointers compares
        // addresses.
        SceneObject* crossing = std::string(c.tag) == "Player" ? rig.player : std::string(c.tag) == "AI" ? rig.rival : nullptr;
        if (!crossing) {
            crossing = &rig.world.createObject("Something");
            crossing->setTag(c.tag);
            addRegistered<SphereCollider>(*crossing);
        }
        // Cleared after the race has started, so a 0 at the end means the line wrote nothing.
        GameConstant::playerWinValue = 0;

        finish.onTriggerEnter(*crossing->getComponent<Collider>());
        EXPECT_EQ(GameConstant::playerWinValue, c.winValue);
        EXPECT_EQ(rig.runner->isGameFinished, c.winValue != 0);
        EXPECT_EQ(rig.game->isGameFinished, c.winValue != 0);
        // The AI's win, value 2, matches neither branch, so its vibrations are not checked.
        if (c.winValue == 1) {
            EXPECT_THAT(rig.world.vibration().requests(), ElementsAre(100));
        } else if (c.winValue == 0) {
            EXPECT_THAT(rig.world.vibration().requests(), IsEmpty());
        }
    }
}

TEST(RaceCheckPoint, ARacerRespawnsAtTheWaypointItHadReachedAtItsLastCheckPoint) {
    RaceRig rig;
    rig.startRace();
    auto& checkPoint = addRegistered<CheckPointSave>(rig.world.createObject("CheckPoint"));
    SceneObject& stray = rig.world.createObject("Stray");  // follows a path but is no racer
    addRegistered<PathFollower>(stray).path = rig.playerPath;
    addRegistered<SphereCollider>(stray);
    // Three different waypoints, so a value saved from the wrong racer would show at once.
    rig.playerFollower->ResetToWaypoint(7);
    rig.rivalFollower->ResetToWaypoint(3);
    stray.getComponent<PathFollower>()->ResetToWaypoint(5);

    checkPoint.onTriggerEnter(*rig.player->getComponent<Collider>());
    // The stray has a follower at waypoint 5 on the player's own path but no racer's tag. Had it
    // counted, one of the two values below would be 5.
    checkPoint.onTriggerEnter(*stray.getComponent<Collider>());
    EXPECT_EQ(GameConstant::playerCheckPoint, 7);
    EXPECT_EQ(GameConstant::aiCheckPoint, 0);
    checkPoint.onTriggerEnter(*rig.rival->getComponent<Collider>());
    EXPECT_EQ(GameConstant::aiCheckPoint, 3);
    EXPECT_EQ(GameConstant::playerCheckPoint, 7);

    // On down the track, then back to the checkpoints, each racer on its own.
    rig.playerFollower->ResetToWaypoint(15);
    rig.rivalFollower->ResetToWaypoint(12);
    // Only the player goes back: waypoint 7 lies at z = -2 * 7 = -14, and the rival stays at 12.
    // Respawn(1) then takes the rival to waypoint 3, at x = 2 and z = -6.
    rig.runner->Respawn(0);
    EXPECT_EQ(rig.playerFollower->currentWaypoint(), 7);
    EXPECT_EQ(rig.player->transform().position(), glm::vec3(0.f, 0.f, -14.f));
    EXPECT_EQ(rig.rivalFollower->currentWaypoint(), 12);
    rig.runner->Respawn(1);
    EXPECT_EQ(rig.rivalFollower->currentWaypoint(), 3);
    EXPECT_EQ(rig.rival->transform().position(), glm::vec3(2.f, 0.f, -6.f));
}

// Pickups: only the player's racer takes them; a glider flight, a jetpack flight and a speed
// boost, each ended by its own sequence, also when a second pickup is taken meanwhile.
#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "race/PowerUp.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// The race under way with a main camera, a four-point flight path above the track, and pickups
// made on demand with their own visuals.
struct PickupRace : RaceRig {
    Camera* camera = nullptr;
    WaypointPath* flight = nullptr;
    SceneObject* figure = nullptr;  // the racer's model

    // The base rig is complete before this body runs, so world and player can be used here. The
    // race is started and given one frame at the end, so that pickups are taken by a racer in a
    // running race.
    PickupRace() {
        camera = &addRegistered<Camera>(world.createObject("MainCamera"));
        // A pickup has no camera field set by these tests, so the main mark is what connects this
        // camera with the change of view checked during a flight.
        camera->isMain = true;
        flight = &addRegistered<WaypointPath>(world.createObject("FlightPath"));
        flight->points = {{0.f, 4.f, -2.f}, {0.f, 5.f, -8.f}, {0.f, 5.f, -14.f}, {0.f, 4.f, -20.f}};
        figure = player->findChild("Figure");
        startRace();
        world.runFrame();
    }

    // Builds a pickup that is ready to be taken. The seconds are the length of its effect, and
    // landingPoint is an index on the player's own path, not on the flight path, at which the run
    // goes on after a flight.
    PowerUp& pickup(PowerUpType type, float seconds, int landingPoint = 6) {
        SceneObject& o = world.createObject("PowerUp");
        addRegistered<BoxCollider>(o).isTrigger = true;
        PowerUp& p = addRegistered<PowerUp>(o);
        p.powerUpType = type;
        p.path = flight;
        p.childPlayer = figure;
        p.flyingTime = seconds;
        p.landingPoint = landingPoint;
        // The pairs hold the addresses of the pickup's fields, so the loop can assign them. The
        // worn object starts hidden and the one on the track starts shown; taking the pickup swaps
        // the two. Each pickup gets objects of its own, so two running effects can be told apart.
        for (auto [shown, hidden] : {std::pair{&p.playerGlider, &p.gliderToHide}, std::pair{&p.playerJetpack, &p.jetPackToHide},
                                     std::pair{&p.playerShield, &p.shieldToHide}}) {
            *shown = &world.createObject("Worn");
            (*shown)->setActive(false);
            *hidden = &world.createObject("OnTrack");
        }
        return p;
    }
    // Calls the trigger handler directly, without a physics step, so the effect can be checked at
    // once. The collider is dereferenced unchecked: whoever takes a pickup must have one.
    void take(PowerUp& p, SceneObject& who) { p.onTriggerEnter(*who.getComponent<Collider>()); }
    bool shielded() const { return player->getComponent<PlayerController>()->isShielded; }
};

} // namespace

TEST(RacePowerUp, OnlyThePlayersRacerTakesAPickup) {
    PickupRace rig;
    PowerUp& p = rig.pickup(PowerUpType::speedFast, 1.f);
    SceneObject& crate = rig.world.createObject("Crate");
    // The crate needs a collider for take, but it has nothing of a racer, so it stands for any
    // object that happens to touch a pickup.
    addRegistered<SphereCollider>(crate);
    LogCapture log;
    for (SceneObject* who : {rig.rival, &crate}) {
        SCOPED_TRACE(who->name());
        rig.take(p, *who);
        // The player reference is filled when a pickup is accepted, so an empty one shows that the
        // handler turned this object away before changing anything.
        EXPECT_FALSE(p.player);
        EXPECT_EQ(rig.game->gamePlayType, GameplayType::normal);
        EXPECT_FALSE(p.playerShield->activeSelf());
        EXPECT_TRUE(p.shieldToHide->activeSelf());
        EXPECT_FLOAT_EQ(rig.rivalFollower->speed, RaceRig::kRivalPace);
    }
    // A refusal is silent too: the line that names the kind of pickup is logged after acceptance.
    EXPECT_TRUE(log.lines().empty());
}

TEST(RacePowerUp, EachKindDrivesTheRacerForItsTimeAndEndsAtItsOwnSpeed) {
    struct Case {
        PowerUpType type;
        const char* logLine;
        bool flies;
        float speedDuring, speedAfter, animSpeedDuring;
    };
    // The glider leaves the speed as it was; the jetpack and the boost set 30 and end at 13.
    const Case cases[] = {{PowerUpType::flying, "flying", true, RaceRig::kPlayerPace, RaceRig::kPlayerPace, 1.f},
                          {PowerUpType::fastFlying, "fast flying", true, 30.f, 13.f, 2.f},
                          {PowerUpType::speedFast, "fast speed", false, 30.f, 13.f, 2.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // A new rig for each case, because effects leave traces: after the jetpack or the boost
        // the speed stays at 13, and after a flight the start waypoint is changed.
        PickupRace rig;
        PowerUp& p = rig.pickup(c.type, 1.f, 6);
        // The three kinds use different fields, so the object worn and its counterpart on the
        // track are picked by type, and the checks below can be shared.
        const Ref<SceneObject> worn = c.type == PowerUpType::flying       ? p.playerGlider
                                      : c.type == PowerUpType::fastFlying ? p.playerJetpack
                                                                          : p.playerShield;
        const Ref<SceneObject> onTrack = c.type == PowerUpType::flying       ? p.gliderToHide
                                         : c.type == PowerUpType::fastFlying ? p.jetPackToHide
                                                                             : p.shieldToHide;
        LogCapture log;
        rig.take(p, *rig.player);
        EXPECT_EQ(log.count(c.logLine), 1);
        EXPECT_EQ(p.player.get(), rig.player);
        EXPECT_EQ(rig.game->gamePlayType, GameplayType::powerUp);
        EXPECT_TRUE(rig.shielded());
        EXPECT_TRUE(worn->activeSelf());
        EXPECT_FALSE(onTrack->activeSelf());
        EXPECT_FLOAT_EQ(rig.playerFollower->speed, c.speedDuring);
        EXPECT_FLOAT_EQ(rig.playerAnim->speed, c.animSpeedDuring);
        // Both flights swap the follower's path for the flight path, while the boost stays on the
        // track and changes just the speed.
        EXPECT_EQ(rig.playerFollower->path.get(), c.flies ? rig.flight : rig.playerPath);
        EXPECT_EQ(rig.playerAnim->getBool("isFlying"), c.flies);
        // A flight narrows the view to 40 degrees; the boost leaves the camera at 60.
        EXPECT_FLOAT_EQ(rig.camera->fieldOfView, c.flies ? 40.f : 60.f);
        if (c.flies) {
            EXPECT_FALSE(rig.playerAnim->getBool("canRun"));
            const glm::vec3 nose = rig.figure->transform().forward();
            EXPECT_NEAR(nose.y, 1.f, 1e-4f) << "laid flat: the model's forward points up";
        }

        rig.world.runFrames(30);
        EXPECT_TRUE(rig.playerFollower->isMoving()) << "moves on without a touch";
        // That makes 61 frames for an effect of one second: sixty to use up the time and one more
        // in which the sequence can finish.
        rig.world.runFrames(31);
        EXPECT_EQ(rig.game->gamePlayType, GameplayType::normal);
        EXPECT_FALSE(worn->activeSelf());
        EXPECT_FLOAT_EQ(rig.playerFollower->speed, c.speedAfter);
        EXPECT_FLOAT_EQ(rig.playerAnim->speed, 1.f);
        EXPECT_EQ(rig.playerFollower->path.get(), rig.playerPath);
        EXPECT_EQ(rig.shielded(), c.flies) << "only the boost takes the shield back";
        if (c.flies) {
            // The landing point given to the pickup ends up as the follower's start waypoint, the
            // place from which the player's path is taken up again.
            EXPECT_EQ(rig.playerFollower->startWaypoint, 6);
            EXPECT_FALSE(rig.playerAnim->getBool("isFlying"));
            EXPECT_TRUE(rig.playerAnim->getBool("canRun"));
            EXPECT_NEAR(rig.player->transform().eulerAngles().z, 0.f, 1e-3f);
            const glm::quat q = rig.figure->transform().localRotation();
            // A quaternion and its negative are the same rotation, so w may be 1 or -1 when the
            // model has no turn left; hence the absolute value.
            EXPECT_NEAR(std::abs(q.w), 1.f, 1e-5f) << "the model stands straight again";
        }
    }
}

TEST(RacePowerUp, ASecondPickupDuringAnEffectEndsOnItsOwnTime) {
    PickupRace rig;
    PowerUp& boost = rig.pickup(PowerUpType::speedFast, 1.f);
    // Taken at frame 30, the two-second flight runs until about frame 150, while the one-second
    // boost taken at frame 0 ends near frame 60. Each effect counts its own time.
    PowerUp& glider = rig.pickup(PowerUpType::flying, 2.f, 7);
    rig.take(boost, *rig.player);
    rig.world.runFrames(30);
    rig.take(glider, *rig.player);
    EXPECT_FLOAT_EQ(rig.playerFollower->speed, 30.f) << "the glider keeps the boost's speed";

    rig.world.runFrames(31);  // the boost is over, the flight is not
    // The end of the boost resets the play type and the speed for the racer as a whole, although
    // the glider is still in use. The path and the worn glider belong to the flight and are left
    // alone.
    EXPECT_EQ(rig.game->gamePlayType, GameplayType::normal);
    EXPECT_FALSE(boost.playerShield->activeSelf());
    EXPECT_FLOAT_EQ(rig.playerFollower->speed, 13.f);
    EXPECT_EQ(rig.playerFollower->path.get(), rig.flight);
    EXPECT_TRUE(glider.playerGlider->activeSelf());

    // Frame 151 in all, one past the end of the flight.
    rig.world.runFrames(90);
    EXPECT_FALSE(glider.playerGlider->activeSelf());
    EXPECT_EQ(rig.playerFollower->path.get(), rig.playerPath);
    EXPECT_EQ(rig.playerFollower->startWaypoint, 7);

    // The landing's start waypoint stays: the next flight starts there, within its path.
    rig.take(glider, *rig.player);
    // The start waypoint is still 7, but the flight path has four points, so the target is held at
    // its last index, 3.
    EXPECT_EQ(rig.playerFollower->targetWaypoint(), 3);
}

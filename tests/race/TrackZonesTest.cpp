// The AI racer's zones on the track: stop points that hold it by chance, the hurdle-holder flag,
// the changers of its scan pattern and the show/hide triggers.
#include "engine/core/Log.hpp"
#include "race/Holder.hpp"
#include "race/RayCastChanger.hpp"
#include "race/ShowHideObjects.hpp"
#include "race/StopPoint.hpp"
#include "tests/race/TrackTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// The AI racer running down its track at 4 units a second towards a stop point 4 units ahead.
struct StopRun {
    World world;
    GamePlay* game = nullptr;
    // Built in the constructor's body, since an AiRacer needs the world and the component types
    // freshRace registers.
    std::unique_ptr<AiRacer> racer;
    StopPoint* stop = nullptr;
    BoxCollider* box = nullptr;

    StopRun() {
        freshRace();
        // Must follow freshRace, which sets GamePlay::instance to null; raceFlags points it at
        // these flags.
        game = &raceFlags(world);
        racer = std::make_unique<AiRacer>(world, 4.f);
        // The zone is 0.5 deep, so its near face is at z = -3.75. The racer's sphere of radius 0.4
        // reaches it after about 3.35 units, some 50 frames at 4 units a second, well inside the
        // limit of untilEntered.
        SceneObject& zone = block(world, "StopPoint", "Untagged", {0.f, 0.5f, -4.f}, {3.f, 3.f, 0.5f}, true);
        box = zone.getComponent<BoxCollider>();
        stop = &addRegistered<StopPoint>(zone);
        world.runFrame();
        racer->run();
    }
    // Frames run until the racer has entered (the stop point disarmed itself).
    int untilEntered() {
        // Returns the number of frames run. On a timeout the last failed comparison still adds
        // one, giving 121, so callers require a result below 120.
        int n = 0;
        while (box->enabled() && n++ < 120) world.runFrame();
        return n;
    }
};

struct Rolls {
    int roll, wait;
};

// Replays the draws the stop point will make from the same seed. Both ranges leave out their upper
// bound: the roll is 0 to 15 and the wait 1 to 3 seconds. The order matters, as swapping the two
// calls would give other numbers.
Rolls predict(std::uint64_t seed) {
    Random probe(seed);
    const int roll = probe.range(0, 16);
    return {roll, probe.range(1, 4)};
}

// The first seed whose roll is a stop (0..10) or not (11..15).
std::uint64_t seedFor(bool stops) {
    // Ends only on a match. Eleven of the sixteen rolls stop the racer and five let it through, so
    // either kind should turn up within a few seeds.
    for (std::uint64_t seed = 1;; ++seed)
        if ((predict(seed).roll <= 10) == stops) return seed;
}

} // namespace

TEST(RaceStopPoint, ARollUpToTenHoldsTheAiRacerOneToThreeSecondsThenRearmsHalfASecondLater) {
    StopRun s;
    // The player's racer passing changes nothing.
    SceneObject& runner = s.world.createObject("Runner");
    runner.setTag("Player");
    s.stop->onTriggerEnter(addRegistered<SphereCollider>(runner));
    EXPECT_TRUE(s.box->enabled());

    const std::uint64_t seed = seedFor(true);
    const Rolls rolls = predict(seed);
    // Seeded just before the run, because the stop point's draws must be the first ones after it.
    // Any other draw from the world's random in between would shift them away from the prediction.
    s.world.random().setSeed(seed);
    ASSERT_LT(s.untilEntered(), 120);
    EXPECT_EQ(s.stop->tempInt, rolls.roll);
    EXPECT_TRUE(s.racer->held());
    EXPECT_EQ(s.stop->tempObj.get(), s.racer->follower);
    EXPECT_EQ(s.stop->tempAnim.get(), s.racer->anim);

    int held = 0;
    // Counts the frames of the hold. The cap of 300 frames is 5 s, above the longest wait of 3 s.
    // A wait of 2, for example, should give 120 frames, one more or less.
    while (s.racer->held() && held < 300) {
        s.world.runFrame();
        ++held;
    }
    EXPECT_NEAR(held, rolls.wait * 60, 1) << "waits " << rolls.wait << " s";
    EXPECT_TRUE(s.racer->running());
    EXPECT_FALSE(s.box->enabled());
    // 29 frames are about 0.48 s, just short of the half second; the two after them bring it to
    // 31, about 0.52 s, just past it.
    s.world.runFrames(29);
    EXPECT_FALSE(s.box->enabled());
    s.world.runFrames(2);
    EXPECT_TRUE(s.box->enabled()) << "armed again half a second after the release";
}

TEST(RaceStopPoint, ARollOfElevenToFifteenLetsTheRacerThroughAndTheStopPointNeverActsAgain) {
    StopRun s;
    s.world.random().setSeed(seedFor(false));
    ASSERT_LT(s.untilEntered(), 120);
    EXPECT_GE(s.stop->tempInt, 11);
    const int roll = s.stop->tempInt;
    EXPECT_TRUE(s.racer->running());

    // Back before it, as a respawn does, and through again.
    s.racer->follower->ResetToWaypoint(0);
    s.racer->follower->StartMoving();
    // Three seconds at 4 units a second cover about 12 units, enough to pass the zone at z = -4
    // and the -8 checked below, and still short of the track's end at -38.
    s.world.runFrames(180);
    EXPECT_TRUE(s.racer->running());
    EXPECT_LT(s.racer->object->transform().position().z, -8.f) << "well past it";
    EXPECT_FALSE(s.box->enabled());
    EXPECT_EQ(s.stop->tempInt, roll) << "no second roll";
}

TEST(RaceStopPoint, TheRaceEndingDuringAHoldKeepsTheRacerHeldAndTheStopPointOff) {
    StopRun s;
    s.world.random().setSeed(seedFor(true));
    ASSERT_LT(s.untilEntered(), 120);
    // The shortest hold is 60 frames, so the race ends while the stop point is still waiting. The
    // 300 frames that follow outlast the longest hold and the half second of rearming together.
    s.world.runFrames(10);
    s.game->isGameFinished = true;
    s.world.runFrames(300);
    EXPECT_TRUE(s.racer->held());
    EXPECT_FALSE(s.box->enabled());
}

TEST(RaceHolder, AnyHurdleLeavingAnyZoneClearsTheFlagUntilTheNextStepFindsOneInside) {
    freshRace();
    World w;
    auto step = [&] { w.runFrame(World::kPhysicsStep); };  // one physics step a frame
    // Two zones 10 units apart, each reaching 1.5 units from its centre, so no mover touches both.
    // Both holders write the one GameConstant::holderValue.
    for (float x : {0.f, 10.f}) addRegistered<Holder>(block(w, "Zone", "Untagged", {x, 0.f, 0.f}, {3.f, 3.f, 3.f}, true));
    auto mover = [&](const char* name, const char* tag, float x) -> SceneObject& {
        SceneObject& o = block(w, name, tag, {x, 0.f, 0.f}, {0.5f, 0.5f, 0.5f});
        // A block alone is static; the body makes it a moving object.
        addRegistered<PhysicsBody>(o);
        return o;
    };
    SceneObject& first = mover("FirstHammer", "Hurdle", 0.f);
    SceneObject& second = mover("SecondHammer", "Hurdle", 10.f);
    SceneObject& crate = mover("Crate", "Untagged", 0.f);

    step();  // entering is not staying
    EXPECT_EQ(GameConstant::holderValue, 0);
    step();
    EXPECT_EQ(GameConstant::holderValue, 1);

    // Lifted 20 units, far above the zone's top at 1.5. If the crate's exit counted, the flag
    // would drop to 0 in this step, as it does for the second hammer below.
    crate.transform().setPosition({0.f, 20.f, 0.f});
    step();
    EXPECT_EQ(GameConstant::holderValue, 1) << "only hurdles count";

    second.transform().setPosition({10.f, 20.f, 0.f});
    // The first hammer is inside its zone during this step too, yet the flag must end at 0: the
    // exit has the last word within a step, and the next step's stay sets the flag again.
    step();
    EXPECT_EQ(GameConstant::holderValue, 0) << "the second hurdle left its zone";
    step();
    EXPECT_EQ(GameConstant::holderValue, 1) << "the first is still inside its own";

    first.transform().setPosition({0.f, 20.f, 0.f});
    step();
    // A second step after the exit shows that nothing raises the flag again once both zones hold
    // no hurdle.
    step();
    EXPECT_EQ(GameConstant::holderValue, 0);
}

TEST(RaceScanChanger, AnyAiEnteringGivesTheRacerNamedAiPlayerOneTheNewHurdleType) {
    freshRace();
    World w;
    AiRacer racer(w);
    // This is the racer that will enter, while the one that must change is the other. That tells a
    // lookup by name from using the object that came in.
    SceneObject& other = w.createObject("AI Player Two");
    other.setTag("AI");
    EnemyAI& otherAi = addRegistered<EnemyAI>(other);
    Collider& otherBody = addRegistered<SphereCollider>(other);
    SceneObject& runner = w.createObject("Runner");
    runner.setTag("Player");
    Collider& runnerBody = addRegistered<SphereCollider>(runner);
    auto& changer = addRegistered<RayCastChanger>(w.createObject("Changer"));
    changer.hurdleTpe = 5;
    w.runFrame();
    LogCapture log;

    changer.onTriggerEnter(runnerBody);
    EXPECT_EQ(racer.ai->hurdleType, 1);
    EXPECT_FALSE(changer.tempObj);

    changer.onTriggerEnter(otherBody);
    EXPECT_EQ(racer.ai->hurdleType, 5);
    EXPECT_EQ(otherAi.hurdleType, 1);
    EXPECT_EQ(changer.tempObj.get(), racer.ai);
    EXPECT_EQ(log.count("tempObj name is AI Player One (EnemyAI)"), 1);

    // With no racer of that name about, nothing changes and nothing breaks.
    racer.object->setActive(false);
    changer.hurdleTpe = 2;
    changer.onTriggerEnter(otherBody);
    EXPECT_EQ(racer.ai->hurdleType, 5);
    EXPECT_FALSE(changer.tempObj);
}

TEST(RaceShowHide, AnAiEnteringHidesOneListThenShowsTheOther) {
    freshRace();
    World w;
    SceneObject& a = w.createObject("A");
    SceneObject& b = w.createObject("B");
    SceneObject& c = w.createObject("C");
    c.setActive(false);
    auto& trigger = addRegistered<ShowHideObjects>(w.createObject("Trigger"));
    // The null entry must be passed over. B starts active and is in both lists, so its final state
    // tells the order: showing first and hiding second would leave it inactive.
    trigger.objectToHide = {&a, nullptr, &b};
    trigger.objectToShow = {&c, &b};  // in both: shown in the end
    SceneObject& runner = w.createObject("Runner");
    runner.setTag("Player");
    SceneObject& ai = w.createObject("Rival");
    ai.setTag("AI");

    trigger.onTriggerEnter(addRegistered<SphereCollider>(runner));
    EXPECT_TRUE(a.activeSelf());
    EXPECT_FALSE(c.activeSelf());

    Collider& aiBody = addRegistered<SphereCollider>(ai);
    trigger.onTriggerEnter(aiBody);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    EXPECT_TRUE(c.activeSelf());

    // Every entry repeats it; empty lists are fine.
    a.setActive(true);
    // A was switched on again by hand, so finding it inactive shows that the trigger still works
    // after its first use.
    trigger.onTriggerEnter(aiBody);
    EXPECT_FALSE(a.activeSelf());
    trigger.objectToHide.clear();
    trigger.objectToShow.clear();
    trigger.onTriggerEnter(aiBody);
    EXPECT_FALSE(a.activeSelf());
}

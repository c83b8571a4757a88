// The AI racer's forward scan: which rays each hurdle type casts, that only the first hit is
// judged, the marker and hurdle rules with the holder flag and the race's end, and the delayed
// run of hurdle type 6.
#include "tests/race/TrackTestSupport.hpp"

#include <gtest/gtest.h>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

// The racer after its first frame (the scan's own settings), with `hurdleType` given.
struct Scan {
    World world;
    GamePlay* game = nullptr;
    std::unique_ptr<AiRacer> racer;

    explicit Scan(int hurdleType) {
        freshRace();
        game = &raceFlags(world);
        racer = std::make_unique<AiRacer>(world);
        racer->ai->hurdleType = 3;  // the first frame puts it back to 1
        world.runFrame();
        EXPECT_EQ(racer->ai->hurdleType, 1);
        EXPECT_FLOAT_EQ(racer->ai->sightDistance, 7.f);
        racer->ai->hurdleType = hurdleType;
    }
    // A wall across the track from the ground to 3 units up, `z` ahead of the racer.
    SceneObject& wall(const std::string& tag, float z = 2.f) {
        return block(world, tag + "Wall", tag, {0.f, 1.5f, -z}, {2.f, 3.f, 0.2f});
    }
};

} // namespace

TEST(RaceAiScan, EachHurdleTypeCastsItsOwnRaysAndNothingInRangeLeavesTheRacerAsItWas) {
    const std::vector<float> fan{2.6f, 2.8f, 2.4f, 2.2f, 2.0f, 1.8f};
    struct Case {
        int type;
        std::vector<float> heights;
        float length;
        bool runsWhenClear;  // type 2 runs with nothing in range
    };
    const Case cases[] = {{1, fan, 7.f, false},          {4, fan, 7.f, false},   {6, fan, 7.f, false},
                          {3, fan, 4.f, false},          {5, {1.2f, 0.8f}, 4.f, false}, {2, {0.1f}, 2.8f, true},
                          {0, {}, 0.f, false},           {7, {}, 0.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("hurdle type " + std::to_string(c.type));
        Scan s(c.type);
        GameConstant::holderValue = 1;  // type 2 does not look at it
        // Something just out of reach of every ray.
        s.wall("Temp", c.length + 0.3f);
        s.racer->hold();
        s.world.runFrame();
        const EnemyAI& ai = *s.racer->ai;
        ASSERT_EQ(ai.scanRays.size(), c.heights.size());
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            const auto& r = ai.scanRays[i];
            EXPECT_NEAR(r.origin.y, c.heights[i], 1e-4f) << "ray " << i;
            EXPECT_NEAR(glm::distance(r.origin, r.end), c.length, 1e-4f);
            EXPECT_LT(r.end.z, r.origin.z) << "looks ahead, along -Z";
            EXPECT_TRUE(r.cast);
            EXPECT_FALSE(r.hit);
        }
        EXPECT_EQ(s.racer->running(), c.runsWhenClear);
        if (c.runsWhenClear) continue;
        s.racer->run();
        s.world.runFrame();
        EXPECT_TRUE(s.racer->running()) << "a running racer runs on";
    }
}

TEST(RaceAiScan, OnlyTheFirstRayThatHitsIsJudged) {
    Scan s(1);
    GameConstant::holderValue = 1;
    // The top ray meets a hurdle far off; the lowest ray would meet a marker close by.
    SceneObject& hurdle = block(s.world, "Hammer", "Hurdle", {0.f, 2.6f, -5.f}, {2.f, 0.1f, 0.2f});
    block(s.world, "Marker", "Temp", {0.f, 1.8f, -1.5f}, {2.f, 0.1f, 0.2f});
    s.racer->run();
    s.world.runFrame();
    EXPECT_TRUE(s.racer->running()) << "the hurdle was seen first: no change";
    const auto& rays = s.racer->ai->scanRays;
    ASSERT_EQ(rays.size(), 6u);
    EXPECT_TRUE(rays[0].cast && rays[0].hit);
    for (std::size_t i = 1; i < rays.size(); ++i) EXPECT_FALSE(rays[i].cast) << "ray " << i;

    hurdle.setActive(false);
    s.world.runFrame();
    EXPECT_TRUE(s.racer->held()) << "now the marker is the first hit";
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(rays[i].hit) << "ray " << i;
    EXPECT_TRUE(rays[5].cast && rays[5].hit);
}

TEST(RaceAiScan, AFirstHitStopsOrRunsTheRacerByItsTagTheHolderFlagAndTheRace) {
    enum class Race { on, over, notStarted };
    struct Case {
        const char* what;
        int type;
        const char* seen;  // a wall's tag, or nullptr for nothing in range
        int holder;
        Race race;
        bool runningBefore, runningAfter;
    };
    const Case cases[] = {
        {"marker with a hurdle in a zone stops", 1, "Temp", 1, Race::on, true, false},
        {"anything else with a hurdle in a zone: no change", 1, "Wall", 1, Race::on, false, false},
        {"  ... also when running", 3, "Wall", 1, Race::on, true, true},
        {"marker with no hurdle in a zone runs", 1, "Temp", 0, Race::on, false, true},
        {"anything with no hurdle in a zone runs", 5, "Wall", 0, Race::on, false, true},
        {"stops still act after the race", 4, "Temp", 1, Race::over, true, false},
        {"runs do not", 1, "Wall", 0, Race::over, false, false},
        {"nor before the start", 6, "Wall", 0, Race::notStarted, false, false},
        {"type 2: clear runs even with a hurdle in a zone", 2, nullptr, 1, Race::on, false, true},
        {"type 2: a marker changes nothing", 2, "Temp", 0, Race::on, false, false},
        {"type 2: a hurdle stops", 2, "Hurdle", 0, Race::on, true, false},
        {"type 2: a hurdle stops after the race", 2, "Hurdle", 0, Race::over, true, false},
        {"type 2: clear does not run after the race", 2, nullptr, 0, Race::over, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scan s(c.type);
        if (c.seen) s.wall(c.seen);
        GameConstant::holderValue = c.holder;
        s.game->isGameFinished = c.race == Race::over;
        s.game->isGameStarted = c.race != Race::notStarted;
        if (c.runningBefore)
            s.racer->run();
        else
            s.racer->hold();
        s.world.runFrame();
        EXPECT_EQ(s.racer->running(), c.runningAfter);
        EXPECT_EQ(s.racer->held(), !c.runningAfter);
    }
}

TEST(RaceAiScan, TypeSixRunsTheRacerAgainItsDelayAfterEachRunningFrameUnlessTheRaceEnded) {
    Scan s(6);
    s.racer->ai->time = 0.5f;  // 30 frames
    s.wall("Temp");
    s.racer->hold();
    // Frames 0 to 2 see the marker with no hurdle in a zone: three runs, three sequences.
    s.world.runFrames(3);
    EXPECT_TRUE(s.racer->running());
    GameConstant::holderValue = 1;
    std::vector<int> runningFrames;
    for (int frame = 3; frame < 45; ++frame) {
        s.world.runFrame();
        if (s.racer->running()) runningFrames.push_back(frame);
    }
    // Each sequence runs the held racer once; the next frame's scan holds it again.
    EXPECT_EQ(runningFrames, (std::vector<int>{30, 31, 32}));

    GameConstant::holderValue = 0;
    s.world.runFrame();  // one more run and sequence
    GameConstant::holderValue = 1;
    s.world.runFrames(10);
    s.game->isGameFinished = true;
    for (int i = 0; i < 40; ++i) {
        s.world.runFrame();
        ASSERT_TRUE(s.racer->held()) << "frame " << i << " after the race ended";
    }
}

// Path followers: movement at speed over scaled time, leftover distance carried across
// waypoints, facing, looping, and every operation the game calls (start, stop, pause, resume,
// set path, change speed, reset).
#include "engine/core/Log.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;

namespace {

class PathFollowerTest : public ::testing::Test {
protected:
    WaypointPath& makePath(const std::vector<glm::vec3>& pts, const char* name = "Path") {
        auto& p = w.createObject(name).addComponent<WaypointPath>();
        p.points = pts;
        return p;
    }
    // A follower on `path`, placed on its first point, not yet moving.
    PathFollower& makeFollower(WaypointPath& path, float speed) {
        SceneObject& o = w.createObject("Runner");
        auto& f = o.addComponent<PathFollower>();
        f.path = &path;
        f.speed = speed;
        o.transform().setPosition(path.point(0));
        return f;
    }
    glm::vec3 pos(const PathFollower& f) const { return f.object().transform().position(); }
    // Frames until the follower stops moving (capped).
    int framesToArrive(PathFollower& f, int cap = 2000) {
        int n = 0;
        while (f.isMoving() && n < cap) {
            w.runFrame();
            ++n;
        }
        return n;
    }

    World w;
};

} // namespace

// 60 units per second is one unit per frame: a frame's distance crosses short legs at once.
TEST_F(PathFollowerTest, MovesAtSpeedCarryingLeftoverDistanceOverWaypoints) {
    auto& path = makePath({{0, 0, 0}, {0.25f, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}});
    auto& f = makeFollower(path, 60.f);
    f.heightOffset = 2.f;
    std::vector<int> reached;
    f.waypointReached = [&](int i) { reached.push_back(i); };
    f.object().transform().setPosition({0, 2, 0});
    f.StartMoving();
    EXPECT_TRUE(f.isMoving());

    w.runFrame();
    EXPECT_TRUE(near3(pos(f), {1, 2, 0}));
    EXPECT_EQ(f.currentWaypoint(), 2);
    EXPECT_THAT(reached, ElementsAre(0, 1, 2));

    w.setTimeScale(0.5f);  // half a unit per frame from now on
    w.runFrame();
    EXPECT_TRUE(near3(pos(f), {1.5f, 2, 0}));

    EXPECT_EQ(framesToArrive(f), 3);
    EXPECT_TRUE(near3(pos(f), {3, 2, 0}));
    EXPECT_EQ(f.currentWaypoint(), 3);
    EXPECT_THAT(reached, ElementsAre(0, 1, 2, 3));
    w.runFrames(10);
    EXPECT_TRUE(near3(pos(f), {3, 2, 0}));  // stays on the last waypoint
}

TEST_F(PathFollowerTest, AStopFromTheWaypointCallbackDropsTheRestOfTheFrame) {
    auto& path = makePath({{0, 0, 0}, {0.25f, 0, 0}, {3, 0, 0}});
    auto& f = makeFollower(path, 60.f);
    f.waypointReached = [&](int i) {
        if (i == 1) f.Stop();
    };
    f.StartMoving();
    w.runFrames(5);
    EXPECT_TRUE(near3(pos(f), {0.25f, 0, 0}));
    EXPECT_FALSE(f.isMoving());
}

TEST_F(PathFollowerTest, FacesItsDirectionOfTravel) {
    struct Case {
        const char* what;
        glm::vec3 to;
        glm::vec3 euler;  // pitch, yaw, roll
    };
    const Case cases[] = {
        {"ahead (-Z)", {0, 0, -10}, {0, 0, 0}},
        {"left (-X)", {-10, 0, 0}, {0, 90, 0}},
        {"right (+X)", {10, 0, 0}, {0, 270, 0}},
        {"back (+Z)", {0, 0, 10}, {0, 180, 0}},
        {"uphill ahead", {0, 10, -10}, {45, 0, 0}},
        {"downhill left", {-10, -10, 0}, {315, 90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& path = makePath({{0, 0, 0}, c.to});
        auto& f = makeFollower(path, 1.f);
        f.StartMoving();
        w.runFrames(3);
        const Transform& t = f.object().transform();
        EXPECT_TRUE(near3(t.forward(), glm::normalize(c.to)));
        EXPECT_TRUE(near3(t.eulerAngles(), c.euler, 0.05f));
        EXPECT_NEAR(t.right().y, 0.f, 1e-4f);  // never rolled
    }
}

TEST_F(PathFollowerTest, LoopWrapsToTheFirstWaypointAndKeepsGoing) {
    auto& path = makePath({{0, 0, 0}, {1, 0, 0}, {1, 0, -1}});
    auto& f = makeFollower(path, 6.f);  // a tenth of a unit per frame
    f.loop = true;
    f.StartMoving();
    w.runFrames(30);  // 3 units: 0 -> 1 -> 2, then 1 unit along the closing leg of sqrt(2)
    EXPECT_TRUE(f.isMoving());
    EXPECT_EQ(f.currentWaypoint(), 2);
    EXPECT_EQ(f.targetWaypoint(), 0);
    w.runFrames(5);
    EXPECT_EQ(f.currentWaypoint(), 0);
    EXPECT_EQ(f.targetWaypoint(), 1);
    EXPECT_TRUE(f.isMoving());
}

TEST_F(PathFollowerTest, ALoopOfZeroLengthDoesNotHang) {
    auto& path = makePath({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    auto& f = makeFollower(path, 100.f);
    f.loop = true;
    int reached = 0;
    f.waypointReached = [&](int) { ++reached; };
    f.StartMoving();
    w.runFrames(2);
    EXPECT_TRUE(f.isMoving());
    EXPECT_EQ(reached, 6);  // one lap per frame at most
}

TEST_F(PathFollowerTest, SetPathClampsTheStartWaypointAndUsesTheSpeedOfThatMoment) {
    auto& first = makePath({{0, 0, 0}, {100, 0, 0}});
    auto& other = makePath({{0, 0, -1}, {0, 0, -2}, {0, 0, -3}}, "Other");
    auto& f = makeFollower(first, 6.f);
    f.StartMoving();
    w.runFrames(10);
    f.startWaypoint = 10;
    f.speed = 60.f;
    f.SetPath(&other);
    EXPECT_TRUE(f.isMoving());
    EXPECT_EQ(f.path.get(), &other);
    EXPECT_EQ(f.targetWaypoint(), 2);
    EXPECT_EQ(f.startWaypoint, 10);  // the field itself is left alone

    const float distance = glm::distance(pos(f), other.point(2));
    const int frames = framesToArrive(f);
    EXPECT_NEAR(frames, std::ceil(distance), 1.0);
    EXPECT_TRUE(near3(pos(f), {0, 0, -3}));
    EXPECT_EQ(f.currentWaypoint(), 2);

    f.SetPath(nullptr);
    EXPECT_FALSE(f.isMoving());
    EXPECT_FALSE(f.path);
}

TEST_F(PathFollowerTest, ChangeSpeedMidwayChangesTheArrivalTime) {
    auto& path = makePath({{0, 0, 0}, {10, 0, 0}});
    struct Case {
        float newSpeed;
        int framesAfterChange;  // the 8 units left at the new pace
    };
    for (const Case& c : {Case{2.f, 240}, Case{4.f, 120}, Case{1.f, 480}}) {
        SCOPED_TRACE(c.newSpeed);
        auto& f = makeFollower(path, 2.f);
        f.StartMoving();
        w.runFrames(60);
        EXPECT_TRUE(near3(pos(f), {2, 0, 0}));
        f.ChangeSpeed(c.newSpeed);
        EXPECT_EQ(f.speed, c.newSpeed);
        EXPECT_NEAR(framesToArrive(f), c.framesAfterChange, 1);
        EXPECT_TRUE(near3(pos(f), {10, 0, 0}));
    }
}

// Writing the speed value keeps the pace of the movement in progress (the runner writes it every
// touched frame); the next movement built takes it.
TEST_F(PathFollowerTest, WritingSpeedChangesOnlyTheNextMovement) {
    auto& path = makePath({{0, 0, 0}, {10, 0, 0}});
    auto& f = makeFollower(path, 2.f);
    f.StartMoving();
    w.runFrames(60);
    f.speed = 8.f;
    w.runFrames(60);
    EXPECT_TRUE(near3(pos(f), {4, 0, 0}));
    f.ResetToWaypoint(0);
    f.StartMoving();
    w.runFrames(60);
    EXPECT_TRUE(near3(pos(f), {8, 0, 0}));
}

TEST_F(PathFollowerTest, PauseHoldsTheMovementAndResumeContinuesIt) {
    auto& path = makePath({{0, 0, 0}, {2, 0, 0}, {2, 0, -8}});
    auto& f = makeFollower(path, 6.f);
    f.StartMoving();
    w.runFrames(30);  // 3 units: past waypoint 1, one unit into the second leg
    f.Pause();
    EXPECT_TRUE(f.isPaused());
    EXPECT_FALSE(f.isMoving());
    const glm::vec3 held = pos(f);
    w.runFrames(100);
    EXPECT_TRUE(near3(pos(f), held));

    f.Resume();
    EXPECT_FALSE(f.isPaused());
    EXPECT_TRUE(f.isMoving());
    w.runFrame();
    // The same movement goes on along the second leg: no restart from the start waypoint.
    EXPECT_TRUE(near3(pos(f), held + glm::vec3(0, 0, -0.1f)));
    EXPECT_EQ(f.currentWaypoint(), 1);
    EXPECT_NEAR(framesToArrive(f), 69, 1);  // 7 units left, minus the frame just run
}

TEST_F(PathFollowerTest, PauseWithNothingMovingIsIgnored) {
    auto& path = makePath({{0, 0, 0}, {1, 0, 0}});
    auto& f = makeFollower(path, 6.f);
    f.Pause();
    EXPECT_FALSE(f.isPaused());
    f.StartMoving();
    w.runFrames(5);
    EXPECT_TRUE(near3(pos(f), {0.5f, 0, 0}));
}

// Stop and reset end the movement: a later Resume must not bring it back.
TEST_F(PathFollowerTest, StopAndResetEndTheMovementForGood) {
    struct Case {
        const char* what;
        void (*act)(PathFollower&);
        glm::vec3 placed;  // where the object is left
        int current;
    };
    const Case cases[] = {
        {"stop", [](PathFollower& f) { f.Stop(); }, {1, 1.5f, 0}, 0},
        {"reset to 1", [](PathFollower& f) { f.ResetToWaypoint(1); }, {4, 1.5f, 0}, 1},
        {"reset past the end", [](PathFollower& f) { f.ResetToWaypoint(9); }, {4, 1.5f, -4}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& path = makePath({{0, 0, 0}, {4, 0, 0}, {4, 0, -4}});
        auto& f = makeFollower(path, 6.f);
        f.heightOffset = 1.5f;
        f.object().transform().setPosition({0, 1.5f, 0});
        f.StartMoving();
        w.runFrames(10);
        c.act(f);
        EXPECT_FALSE(f.isMoving());
        EXPECT_EQ(f.currentWaypoint(), c.current);
        f.Resume();
        w.runFrames(20);
        EXPECT_FALSE(f.isMoving());
        EXPECT_TRUE(near3(pos(f), c.placed));
    }
}

TEST_F(PathFollowerTest, StartMovingAfterResetGoesOnFromTheStartWaypoint) {
    auto& path = makePath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto& f = makeFollower(path, 60.f);
    f.ResetToWaypoint(1);
    f.startWaypoint = 1;
    f.StartMoving();
    w.runFrame();
    EXPECT_TRUE(near3(pos(f), {2, 0, 0}));
    EXPECT_EQ(f.currentWaypoint(), 2);
}

TEST_F(PathFollowerTest, StartingWithoutAPathWarnsAndMovesNothing) {
    SceneObject& o = w.createObject("Lost");
    auto& f = o.addComponent<PathFollower>();
    LogCapture log;
    f.StartMoving();
    EXPECT_FALSE(f.isMoving());
    EXPECT_EQ(log.count("Lost: PathFollower has no path"), 1);
}

// The component's enabled flag is the follower's: disabled it holds, enabled with
// startOnEnable it starts over from startWaypoint.
TEST_F(PathFollowerTest, EnablingStartsOnlyWithStartOnEnableAndDisabledHolds) {
    auto& path = makePath({{0, 0, 0}, {10, 0, 0}});
    auto detached = w.makeDetached("Runner");
    auto& f = detached->addComponent<PathFollower>();
    f.path = &path;
    f.speed = 6.f;
    f.startOnEnable = true;
    w.attach(std::move(detached));
    EXPECT_TRUE(f.isMoving());
    w.runFrames(10);
    EXPECT_TRUE(near3(pos(f), {1, 0, 0}));

    f.setEnabled(false);
    w.runFrames(10);
    EXPECT_TRUE(near3(pos(f), {1, 0, 0}));

    f.startOnEnable = false;
    f.setEnabled(true);  // the same movement goes on
    w.runFrames(10);
    EXPECT_TRUE(near3(pos(f), {2, 0, 0}));

    f.setEnabled(false);
    f.ResetToWaypoint(1);
    f.startOnEnable = true;
    f.setEnabled(true);  // a new movement: back to waypoint 0 first
    w.runFrames(10);
    EXPECT_TRUE(near3(pos(f), {9, 0, 0}));
}

TEST(PathFollowerScene, LoadsFieldsInOrderAndRunsFromTheScene) {
    World w;
    MotionScene s = loadMotionScene(w, R"({"objects": [
        {"name": "Track", "components": [{"type": "WaypointPath"}],
         "children": [{"name": "P0", "transform": {"position": [0, 0, 0]}},
                      {"name": "P1", "transform": {"position": [0, 0, -6]}}]},
        {"name": "Racer", "transform": {"position": [0, 0.5, 0]}, "components": [{"type": "PathFollower", "fields": {
            "path": "@Track#WaypointPath", "startWaypoint": 0, "startOnEnable": true, "speed": 6,
            "heightOffset": 0.5, "loop": false, "currentWaypoint": 0}}]}]})");
    ASSERT_THAT(s.errors, ::testing::IsEmpty());
    auto* f = s.roots[1]->getComponent<PathFollower>();
    ASSERT_NE(f, nullptr);
    w.runFrames(10);
    EXPECT_TRUE(near3(s.roots[1]->transform().position(), {0, 0.5f, -1}, 0.01f));
    // Bound calls reach the operations by name.
    const TypeInfo* info = TypeRegistry::global().of<PathFollower>();
    info->op("ChangeSpeed")->invoke(*f, CallArg{ArgKind::Float, 0, 60.f, false});
    info->op("Pause")->invoke(*f, {});
    EXPECT_TRUE(f->isPaused());
    info->op("Resume")->invoke(*f, {});
    w.runFrames(5);
    EXPECT_FALSE(f->isMoving());
    EXPECT_EQ(f->currentWaypoint(), 1);
}

TEST(PathFollowerScene, NegativeSpeedIsRefused) {
    World w;
    MotionScene s = loadMotionScene(w, R"({"objects": [
        {"name": "Racer", "transform": {"position": [0, 0.5, 0]}, "components": [{"type": "PathFollower", "fields": {"speed": -1}}]}]})");
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_THAT(s.errors[0], ::testing::HasSubstr("speed"));
}

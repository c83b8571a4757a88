// The follow camera: which character it follows (the shared index, read from the store on
// creation), its anchors and ChangePlayerCamPosition, the easing, ClearTargets, and the
// static instance that reads as not set once the rig is gone.
#include "engine/core/Log.hpp"
#include "engine/core/WorldLocal.hpp"
#include "engine/media/Camera.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;

namespace {

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        CameraRig::characterIndex = &index;
        hero = &w.createObject("Hero");
        rival = &w.createObject("Rival");
        rival->transform().setPosition({50, 0, 0});
        camObject = &w.createObject("FollowCam");
        camObject->transform().setPosition({0, 5, 10});
        cam = &camObject->addComponent<Camera>();
    }
    void TearDown() override { CameraRig::characterIndex = nullptr; }

    // A rig with its fields set before it runs, as the loader makes it.
    CameraRig& makeRig(bool withCamera = true, float smoothing = 0.f, std::string key = "currentSelectedPlayer") {
        auto tree = w.makeDetached("CamControl");
        auto& rig = tree->addComponent<CameraRig>();
        rig.target = {hero, rival};
        if (withCamera) rig.cameras = {cam};
        rig.smoothing = smoothing;
        rig.characterIndexKey = std::move(key);
        w.attach(std::move(tree));
        return rig;
    }
    glm::vec3 camPos() const { return camObject->transform().position(); }

    World w;
    WorldLocal<int> index{-1};
    SceneObject* hero = nullptr;
    SceneObject* rival = nullptr;
    SceneObject* camObject = nullptr;
    Camera* cam = nullptr;
};

} // namespace

TEST_F(CameraRigTest, ReadsTheCharacterIndexFromTheStoreOnCreation) {
    struct Case {
        const char* what;
        const char* key;      // the rig's characterIndexKey
        int stored;           // written under "currentSelectedPlayer" first, unless -1
        int index;
        const char* followed;
    };
    const Case cases[] = {
        {"nothing saved", "currentSelectedPlayer", -1, 0, "Hero"},
        {"saved second racer", "currentSelectedPlayer", 1, 1, "Rival"},
        {"another key", "pickedRacer", 1, 0, "Hero"},
        {"index past the targets", "currentSelectedPlayer", 5, 5, "CamControl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.store().clearAll();
        if (c.stored >= 0) w.store().writeInt("currentSelectedPlayer", c.stored);
        index = -1;
        CameraRig& rig = makeRig(true, 0.f, c.key);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(rig.followed().name(), c.followed);
        w.destroy(rig.object());
        w.runFrame();
    }
}

TEST_F(CameraRigTest, WithoutASharedIndexTheFirstTargetIsFollowed) {
    CameraRig::characterIndex = nullptr;
    w.store().writeInt("currentSelectedPlayer", 1);
    CameraRig& rig = makeRig();
    EXPECT_EQ(&rig.followed(), hero);
    // The game changing its index later changes the followed character.
    CameraRig::characterIndex = &index;
    index = 1;
    EXPECT_EQ(&rig.followed(), rival);
    w.destroy(*rival);
    w.runFrame();
    EXPECT_EQ(&rig.followed(), &rig.object());
}

TEST_F(CameraRigTest, TheInstanceReadsAsNotSetOnceTheRigIsDestroyed) {
    CameraRig& first = makeRig();
    EXPECT_EQ(CameraRig::instance.get(), &first);
    CameraRig& second = makeRig();
    EXPECT_EQ(CameraRig::instance.get(), &second);
    w.destroy(second.object());
    w.runFrame();
    EXPECT_FALSE(CameraRig::instance);
}

TEST_F(CameraRigTest, AnchorsAreChildrenAtTheirCamerasPlace) {
    SceneObject& second = w.createObject("SideCam");
    second.transform().setPosition({-4, 1, 0});
    CameraRig& rig = makeRig();
    ASSERT_NE(rig.anchor(0), nullptr);
    EXPECT_EQ(rig.anchor(0)->name(), "positionFollowPlayerCamera0");
    EXPECT_EQ(rig.anchor(0)->parent(), &rig.object());
    EXPECT_TRUE(near3(rig.anchor(0)->transform().position(), {0, 5, 10}));
    EXPECT_EQ(rig.anchor(1), nullptr);

    auto detached = w.makeDetached("TwoCams");
    auto& two = detached->addComponent<CameraRig>();
    two.cameras = {cam, &second.addComponent<Camera>()};
    w.attach(std::move(detached));
    ASSERT_NE(two.anchor(1), nullptr);
    EXPECT_EQ(two.anchor(1)->name(), "positionFollowPlayerCamera1");
    EXPECT_TRUE(near3(two.anchor(1)->transform().position(), {-4, 1, 0}));
}

TEST_F(CameraRigTest, ChangePlayerCamPositionMovesAnchorZeroAndLogs) {
    SceneObject& spot = w.createObject("CloseUp");
    spot.transform().setPosition({1, 3, 6});
    spot.transform().setEulerAngles({10, 20, 0});
    struct Case {
        bool withCamera;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{true, {"hello from camControl", "i have found the object"}},
                          Case{false, {"hello from camControl"}}}) {
        SCOPED_TRACE(c.withCamera);
        CameraRig& rig = makeRig(c.withCamera);
        LogCapture log;
        rig.ChangePlayerCamPosition(&spot);
        EXPECT_EQ(log.lines(), c.lines);
        if (c.withCamera) {
            const Transform& a = rig.anchor(0)->transform();
            EXPECT_TRUE(near3(a.position(), {1, 3, 6}));
            EXPECT_TRUE(near3(a.eulerAngles(), {10, 20, 0}, 1e-2f));
        }
        w.destroy(rig.object());
        w.runFrame();
    }
}

TEST_F(CameraRigTest, CameraFollowsTheCharacterWithTheOffsetOfTheMovedAnchor) {
    CameraRig& rig = makeRig(true, 0.f);
    SceneObject& spot = w.createObject("CloseUp");
    spot.transform().setPosition({0, 3, 6});
    rig.ChangePlayerCamPosition(&spot);
    hero->transform().setPosition({20, 0, -5});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {20, 3, 1}));
    EXPECT_TRUE(near3(camObject->transform().forward(), glm::normalize(glm::vec3(0, -3, -6))));
    hero->transform().translate({0, 0, -10});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {20, 3, -9}));

    // Any other code moving the anchor sets a new offset too.
    rig.anchor(0)->transform().setPosition({20, 10, -15});
    w.runFrame();
    hero->transform().translate({1, 0, 0});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {21, 10, -15}));
}

TEST_F(CameraRigTest, CameraEasesTowardsItsAnchor) {
    CameraRig& rig = makeRig(true, 0.5f);
    hero->transform().setPosition({10, 0, 0});  // the anchor jumps to (10, 5, 10)
    w.runFrames(30);                             // one time constant
    EXPECT_NEAR(camPos().x, 10.f * (1.f - std::exp(-1.f)), 0.01f);
    EXPECT_NEAR(camPos().y, 5.f, 1e-4f);
    w.runFrames(600);
    EXPECT_TRUE(near3(camPos(), rig.anchor(0)->transform().position()));
}

TEST_F(CameraRigTest, ClearTargetsLeavesTheCamerasWhereTheyAre) {
    CameraRig& rig = makeRig(true, 0.f);
    rig.object().transform().setPosition({-100, 0, 0});
    hero->transform().setPosition({5, 0, 0});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {5, 5, 10}));
    rig.ClearTargets();
    EXPECT_TRUE(rig.target.empty());
    hero->transform().setPosition({30, 0, 0});
    w.runFrames(5);
    EXPECT_TRUE(near3(camPos(), {5, 5, 10}));

    // Filled again, it follows from where the cameras stand.
    rig.target = {hero};
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {5, 5, 10}));
    hero->transform().translate({1, 0, 0});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {6, 5, 10}));
}

TEST(CameraRigScene, LoadsAndRunsFromTheScene) {
    World w;
    WorldLocal<int> index{0};
    CameraRig::characterIndex = &index;
    w.store().writeInt("currentSelectedPlayer", 1);
    MotionScene s = loadMotionScene(w, R"({"objects": [
        {"name": "A"}, {"name": "B", "transform": {"position": [0, 0, -20]}},
        {"name": "Cam", "transform": {"position": [0, 2, 4]}, "components": [{"type": "Camera", "fields": {"isMain": true}}]},
        {"name": "CamControl", "components": [{"type": "CameraRig", "fields": {
            "target": ["@A", "@B"], "cameras": ["@Cam#Camera"], "characterIndexKey": "currentSelectedPlayer",
            "smoothing": 0}}]}]})");
    ASSERT_THAT(s.errors, ::testing::IsEmpty());
    EXPECT_EQ(index, 1);
    w.runFrame();
    EXPECT_TRUE(near3(s.roots[2]->transform().position(), {0, 2, 4}));
    s.roots[0]->transform().translate({-9, 0, 0});
    s.roots[1]->transform().translate({5, 0, 0});  // B is the one followed
    w.runFrame();
    EXPECT_TRUE(near3(s.roots[2]->transform().position(), {5, 2, 4}));
    CameraRig::characterIndex = nullptr;
}

TEST_F(CameraRigTest, TurningWithTheTargetKeepsTheCameraBehindItOnATurn) {
    CameraRig& rig = makeRig(true, 0.f);
    rig.turnWithTarget = true;
    // The hero faces -Z; the camera stands 10 behind and 5 up. Turned left a quarter (facing -X),
    // behind it is +X; pitched up on a slope, the camera does not tilt with it.
    hero->transform().setEulerAngles({0, 90, 0});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {10, 5, 0}));
    hero->transform().setEulerAngles({20, 90, 0});
    hero->transform().setPosition({0, 2, -4});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {10, 7, -4}));

    // A new anchor pose is taken in the heading at that moment and then turns with it.
    SceneObject& side = w.createObject("SidePose");
    side.transform().setPosition({0, 5, -10});  // to the hero's right while it faces -X
    rig.ChangePlayerCamPosition(&side);
    hero->transform().setEulerAngles({0, 0, 0});
    w.runFrame();
    EXPECT_TRUE(near3(camPos(), {6, 5, -4}));  // still to its right, now +X
}

// The cameras look at the point `lookOffset` from the character, in its heading with
// turnWithTarget: facing -Z, a point 10 ahead is 10 further along -Z; turned to face -X, it is
// along -X. Without an offset they look at the character itself.
TEST_F(CameraRigTest, CamerasLookAtThePointAheadOfTheCharacter) {
    struct Case {
        const char* what;
        glm::vec3 offset;
        float yaw;        // the hero's heading
        glm::vec3 point;  // where the camera must look
    };
    const Case cases[] = {
        {"no offset", {0, 0, 0}, 0, {0, 0, 0}},
        {"ahead, facing -Z", {0, 1, -10}, 0, {0, 1, -10}},
        {"ahead, facing -X", {0, 1, -10}, 90, {-10, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World fresh;
        CameraRig::characterIndex = nullptr;
        SceneObject& hero = fresh.createObject("Hero");
        hero.transform().setEulerAngles({0, c.yaw, 0});
        SceneObject& camObj = fresh.createObject("FollowCam");
        camObj.transform().setPosition({0, 5, 10});
        Camera& camera = camObj.addComponent<Camera>();
        auto tree = fresh.makeDetached("CamControl");
        auto& rig = tree->addComponent<CameraRig>();
        rig.target = {&hero};
        rig.cameras = {&camera};
        rig.smoothing = 0.f;
        rig.turnWithTarget = true;
        rig.lookOffset = c.offset;
        fresh.attach(std::move(tree));
        fresh.runFrame();
        const glm::vec3 from = camObj.transform().position();
        const glm::vec3 looking = camObj.transform().forward();
        const glm::vec3 wanted = glm::normalize(c.point - from);
        EXPECT_GT(glm::dot(looking, wanted), 0.9999f) << "looks along (" << looking.x << ", " << looking.y << ", " << looking.z << ")";
    }
    CameraRig::characterIndex = &index;
}

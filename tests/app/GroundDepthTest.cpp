// The shipped race and timed levels as a depth buffer sees them: from every place a camera of the
// level takes, the ground under the track (the water, in the harbour levels) lies deeper than the
// track by a few steps of a 16-bit depth buffer and by many of a 24-bit one, out to the far plane,
// so the depth test keeps it behind the track on any phone and renderer.
#include "app/Game.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "engine/media/Camera.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/CameraSwitch.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

constexpr int kTimedLevels = 12;
constexpr float kPortrait = 540.f / 960.f;

// Each depth buffer and the steps it must leave between track and ground. A software renderer
// interpolates the depth of a plane hundreds of metres wide, whose corners lie far outside the
// picture, in single precision: of 24 bits only the first sixteen or so can be relied on.
struct Buffer {
    int bits;
    double fewestSteps;
};
constexpr Buffer kBuffers[] = {{16, 2.0}, {24, 256.0}};

// A place a camera of the level takes, and that camera (its planes and field of view).
struct Pose {
    std::string name;
    Camera* camera = nullptr;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

// What a level shows the depth test: the lane's lowest point (the track's top there), the ground
// under it, the places its cameras take.
struct Arrangement {
    std::string name;
    float lane = 0.f;
    float ground = 0.f;
    std::vector<Pose> poses;
};

// The depth-buffer value (0 at the near plane, 1 at the far one) of a world point, or a value
// outside 0..1 when the camera does not draw it.
double windowDepth(const glm::mat4& viewProjection, const glm::vec3& p) {
    const glm::vec4 clip = viewProjection * glm::vec4(p, 1.f);
    if (clip.w <= 0.f) return -1.0;
    return double(clip.z) / double(clip.w) * 0.5 + 0.5;
}

// The fewest steps of a depth buffer of `bits` between the track's surface and the ground, along
// the rays of the picture (its middle and edge columns, row by row) that meet both inside the
// camera's depth range: the farthest of them, near the far plane, count. Infinite when no ray does.
double fewestSteps(const Camera& camera, float lane, float ground, int bits) {
    const glm::mat4 viewProjection = camera.projection(kPortrait) * camera.view();
    const glm::mat4 back = glm::inverse(viewProjection);
    const glm::vec3 eye = camera.transform().position();
    const double scale = std::ldexp(1.0, bits) - 1.0;
    double fewest = std::numeric_limits<double>::infinity();
    constexpr int kRows = 4000;
    for (const float x : {-1.f, 0.f, 1.f})
        for (int row = 0; row <= kRows; ++row) {
            const glm::vec4 far = back * glm::vec4(x, -1.f + 2.f * float(row) / kRows, 1.f, 1.f);
            const glm::vec3 ray = glm::vec3(far) / far.w - eye;
            if (ray.y >= 0.f || eye.y <= lane) continue;
            const glm::vec3 onTrack = eye + ray * ((lane - eye.y) / ray.y);
            const glm::vec3 onGround = eye + ray * ((ground - eye.y) / ray.y);
            const double track = windowDepth(viewProjection, onTrack), under = windowDepth(viewProjection, onGround);
            if (track < 0.0 || under > 1.0) continue;
            fewest = std::min(fewest, (under - track) * scale);
        }
    return fewest;
}

Pose poseOf(const std::string& name, Camera* camera, const SceneObject& o) {
    return {name, camera, o.transform().position(), o.transform().rotation()};
}

float lowestPoint(const WaypointPath& path) {
    float lowest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < path.pointCount(); ++i) lowest = std::min(lowest, path.point(i).y);
    return lowest;
}

// The camera that follows the runner; a cut scene switches it off while it flies.
Camera* followCamera(World& world) {
    Camera* camera = nullptr;
    for (const auto& root : world.roots())
        if (root->name() == "Main Camera") camera = root->getComponent<Camera>();
    EXPECT_NE(camera, nullptr);
    return camera;
}

// Every race level: the start camera, each character's start pose and every camera switch's
// poses, over the environment the level shows.
std::vector<Arrangement> raceLevels(World& world) {
    world.store().writeInt(SavedKeys::SelectedLevel, 0);
    std::vector<std::string> errors;
    EXPECT_TRUE(world.scenes().loadNow(kRaceScene, &errors)) << (errors.empty() ? "" : errors.front());
    world.runFrames(2);
    std::vector<Arrangement> out;
    if (!GamePlay::instance) return out;
    Camera* follow = followCamera(world);
    if (!follow) return out;
    const Pose start = poseOf("the camera at the start", follow, follow->object());
    for (std::size_t i = 0; i < GamePlay::instance->levels.size(); ++i) {
        // The sanitizer build takes one level of each ten (each environment); the release build all.
        if (test::kSanitized && i % 10 != 0) continue;
        SceneObject& level = *GamePlay::instance->levels[i];
        level.buildPendingContent();
        auto* manager = level.getComponent<LevelManager>();
        Arrangement a;
        a.name = "race level " + std::to_string(i + 1);
        a.lane = lowestPoint(*manager->playerPath);
        const Ref<SceneObject> envs[] = {manager->waterEnv, manager->jungleEnv, manager->desertEnv, manager->rockEnv};
        const Ref<SceneObject>& env = envs[int(manager->levelType)];
        SceneObject* ground = env ? env->findChild("Ground") : nullptr;
        EXPECT_NE(ground, nullptr) << a.name;
        if (!ground) continue;
        a.ground = ground->transform().position().y;
        a.poses.push_back(start);
        for (const auto& p : manager->startCamPosition)
            if (p) a.poses.push_back(poseOf("start pose " + p->name(), follow, *p));
        std::vector<CameraSwitch*> switches;
        level.getComponentsInChildren(switches, true);
        for (const CameraSwitch* s : switches)
            for (const auto& p : s->changePosition)
                if (p) a.poses.push_back(poseOf(s->object().name() + "/" + p->name(), follow, *p));
        out.push_back(std::move(a));
    }
    return out;
}

// A timed level in "Demo", once its template is in: the follow camera and, when the level opens
// with one, the cut scene's camera where its flight starts.
Arrangement timedLevel(World& world, int level) {
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    std::vector<std::string> errors;
    EXPECT_TRUE(world.scenes().loadNow(world.scenes().indexOf("Demo"), &errors)) << (errors.empty() ? "" : errors.front());
    world.runFrames(150);
    Arrangement a;
    a.name = "timed level " + std::to_string(level + 1);
    auto* model = world.findComponent<LevelModel_Handler>();
    EXPECT_NE(model, nullptr) << a.name;
    if (!model) return a;
    const SceneObject& root = model->object();
    const SceneObject *ground = root.findChild("Ground"), *path = root.findChild("PlayerPath");
    EXPECT_TRUE(ground && path) << a.name;
    if (!ground || !path) return a;
    a.ground = ground->transform().position().y;
    a.lane = lowestPoint(*path->getComponent<WaypointPath>());
    if (Camera* follow = followCamera(world)) a.poses.push_back(poseOf("the follow camera", follow, follow->object()));
    if (SceneObject* cut = root.findChild("CutScene/Fly/Camera"))
        a.poses.push_back(poseOf("the cut scene's camera", cut->getComponent<Camera>(), *cut));
    return a;
}

// Holds each pose's camera there in turn and counts the steps from there.
void expectTheGroundStaysBehind(const Arrangement& a) {
    SCOPED_TRACE(a.name);
    ASSERT_LT(a.ground, a.lane) << "the ground lies under the track";
    bool seen = false;
    for (const Pose& pose : a.poses) {
        Camera* camera = pose.camera;
        ASSERT_NE(camera, nullptr) << pose.name;
        camera->transform().setPosition(pose.position);
        camera->transform().setRotation(pose.rotation);
        for (const Buffer& b : kBuffers) {
            const double steps = fewestSteps(*camera, a.lane, a.ground, b.bits);
            if (std::isinf(steps)) continue;
            seen = true;
            EXPECT_GE(steps, b.fewestSteps) << pose.name << ": a " << b.bits << "-bit buffer has " << steps
                                            << " steps between track and ground (near " << camera->nearClip << ", far "
                                            << camera->farClip << ", ground " << a.lane - a.ground << " under the lane)";
        }
    }
    EXPECT_TRUE(seen) << "no camera of the level sees the track";
}

std::unique_ptr<World> gameWorld() {
    Game::registerTypes();
    auto world = std::make_unique<World>();
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(*world, err)) << err.str();
    world->store().writeInt(SavedKeys::TotalLevelsUnlocked, 40);
    return world;
}

} // namespace

TEST(GroundDepth, EveryRaceLevelKeepsItsGroundStepsBehindTheTrackOutToTheFarPlane) {
    auto world = gameWorld();
    const std::vector<Arrangement> levels = raceLevels(*world);
    ASSERT_FALSE(levels.empty());
    for (const Arrangement& a : levels) expectTheGroundStaysBehind(a);
}

TEST(GroundDepth, EveryTimedLevelKeepsItsGroundStepsBehindTheTrackFromTheFollowAndCutSceneCameras) {
    auto world = gameWorld();
    int withCutScene = 0;
    for (int level = 0; level < kTimedLevels; ++level) {
        const Arrangement a = timedLevel(*world, level);
        withCutScene += a.poses.size() > 1;
        expectTheGroundStaysBehind(a);
    }
    EXPECT_GT(withCutScene, 0) << "some timed level opens with a cut scene";
}

// The measure itself, on a camera of its own: a wider gap or a nearer far plane leaves more steps,
// and a ground a centimetre under the track at a far plane of 1000 is lost to a 16-bit buffer.
TEST(GroundDepth, TheStepsGrowWithTheGapAndShrinkWithTheDepthRange) {
    World world;
    auto& camera = world.createObject("Cam").addComponent<Camera>();
    camera.transform().setPosition({0.f, 3.8f, 7.f});
    camera.transform().setEulerAngles({-15.f, 0.f, 0.f});
    const struct {
        float nearClip, farClip, gap;
        double atLeast, below;
    } cases[] = {
        {0.3f, 1000.f, 0.01f, 0.0, 1.0},
        {1.f, 300.f, 0.01f, 0.0, 2.0},
        {1.f, 300.f, 0.2f, 2.0, 1e9},
        {1.f, 1000.f, 0.2f, 0.0, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "near " << c.nearClip << ", far " << c.farClip << ", gap " << c.gap);
        camera.nearClip = c.nearClip;
        camera.farClip = c.farClip;
        const double steps = fewestSteps(camera, 0.f, -c.gap, 16);
        EXPECT_GE(steps, c.atLeast);
        EXPECT_LT(steps, c.below);
    }
}

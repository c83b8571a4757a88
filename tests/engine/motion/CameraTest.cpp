// Cameras: view and projection follow the transform conventions (-Z forward, right-handed),
// the main camera is the first running one marked main, and bad lenses are refused.
#include "engine/media/Camera.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Projects a world point all the way to normalised device coordinates. The divide by clip.w means
// the point must not lie in the camera's own plane, where w is zero. The default aspect of 1 gives
// the width and the height the same field of view.
glm::vec3 toNdc(const Camera& c, const glm::vec3& world, float aspect = 1.f) {
    const glm::vec4 clip = c.projection(aspect) * c.view() * glm::vec4(world, 1.f);
    return glm::vec3(clip) / clip.w;
}

} // namespace

TEST(Camera, ViewMapsTheWorldIntoCameraSpace) {
    World w;
    SceneObject& parent = w.createObject("Boom");
    parent.transform().setLocalPosition({5, 0, 0});
    SceneObject& o = w.createObject("Cam", &parent);
    o.transform().setLocalPosition({0, 2, 10});
    o.transform().setLocalEulerAngles({0, 90, 0});  // looking down -X
    auto& cam = o.addComponent<Camera>();
    // The parent is not rotated, so the eye is the plain sum (5, 0, 0) + (0, 2, 10). Each case
    // below is an offset from it: with the camera facing -X, a step along world -Z is a step to
    // its right, so (0, 0, -2) becomes (2, 0, 0) in view space.
    const glm::vec3 eye{5, 2, 10};
    struct Case {
        glm::vec3 world, view;
    };
    for (const Case& c : {Case{eye, {0, 0, 0}}, Case{eye + glm::vec3(-3, 0, 0), {0, 0, -3}},
                          Case{eye + glm::vec3(0, 1, 0), {0, 1, 0}}, Case{eye + glm::vec3(0, 0, -2), {2, 0, 0}}}) {
        EXPECT_TRUE(near3(glm::vec3(cam.view() * glm::vec4(c.world, 1.f)), c.view));
    }
}

TEST(Camera, ProjectionSpansTheFieldOfViewAndClipPlanes) {
    World w;
    auto& cam = w.createObject("Cam").addComponent<Camera>();
    // At 90 degrees the half height of the view equals the distance, since tan 45 is 1, which
    // keeps the expected values below easy to work out by hand.
    cam.fieldOfView = 90.f;
    cam.nearClip = 1.f;
    cam.farClip = 100.f;
    EXPECT_NEAR(toNdc(cam, {0, 0, -1}).z, -1.f, 1e-5f);
    EXPECT_NEAR(toNdc(cam, {0, 0, -100}).z, 1.f, 1e-4f);
    EXPECT_NEAR(toNdc(cam, {0, 10, -10}).y, 1.f, 1e-5f);   // 45 degrees up is the top edge
    // At distance 10 the half height is 10 and aspect 2 makes the half width 20, so x = 20 lands
    // exactly on the right edge.
    EXPECT_NEAR(toNdc(cam, {20, 0, -10}, 2.f).x, 1.f, 1e-5f);  // twice as wide at aspect 2
    EXPECT_NEAR(toNdc(cam, {-5, 0, -10}).x, -0.5f, 1e-5f);   // left is -X
}

TEST(Camera, MainIsTheFirstRunningMainCamera) {
    World w;
    EXPECT_EQ(Camera::main(w), nullptr);
    SceneObject& rig = w.createObject("Rig");
    auto& notMain = w.createObject("Plain", &rig).addComponent<Camera>();
    SceneObject& off = w.createObject("Off", &rig);
    auto& inactive = off.addComponent<Camera>();
    auto& disabled = w.createObject("Disabled", &rig).addComponent<Camera>();
    auto& second = w.createObject("Second").addComponent<Camera>();
    auto& first = w.createObject("First", &rig).addComponent<Camera>();
    // The plain camera comes first under the rig and is running, so it would be picked if the flag
    // were ignored. `second` is created before `first` but loses to it, because the search follows
    // the hierarchy: everything under Rig comes before the later root.
    for (Camera* c : {&inactive, &disabled, &second, &first}) c->isMain = true;
    off.setActive(false);
    disabled.setEnabled(false);
    (void)notMain;
    EXPECT_EQ(Camera::main(w), &first);
    first.object().setActive(false);
    EXPECT_EQ(Camera::main(w), &second);
    disabled.setEnabled(true);
    EXPECT_EQ(Camera::main(w), &disabled);
    // No frame is run between the destroy and the lookup, so a destroyed camera must stop counting
    // at once.
    w.destroy(disabled.object());
    EXPECT_EQ(Camera::main(w), &second);
}

TEST(Camera, LoadingRefusesImpossibleLenses) {
    struct Case {
        std::string fields;
        const char* field;  // null: loads
    };
    // Both limits of the field of view are excluded, and a far plane equal to the near one is
    // refused and blamed on farClip. Each bad case leaves its other fields at their defaults.
    const Case cases[] = {
        {R"({"fieldOfView": 40, "nearClip": 0.1, "farClip": 500, "isMain": true})", nullptr},
        {R"({"fieldOfView": 0})", "fieldOfView"},
        {R"({"fieldOfView": 180})", "fieldOfView"},
        {R"({"nearClip": 0})", "nearClip"},
        {R"({"nearClip": 10, "farClip": 10})", "farClip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        World w;
        MotionScene s =
            loadMotionScene(w, R"({"objects": [{"name": "Eye", "components": [{"type": "Camera", "fields": )" + c.fields + "}]}]}");
        if (!c.field) {
            EXPECT_THAT(s.errors, ::testing::IsEmpty());
        } else {
            // Exactly one error is expected, and the assertion also guards the indexing on the
            // next line.
            ASSERT_EQ(s.errors.size(), 1u);
            EXPECT_THAT(s.errors[0], ::testing::HasSubstr(std::string("Camera.") + c.field));
        }
    }
}

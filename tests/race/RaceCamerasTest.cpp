// What the player sees: the one-shot camera triggers, the progress bar, the selected
// character's win pose and the canvas that follows a component's enabled flag.
#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "race/AnimationController.hpp"
#include "race/CameraSwitch.hpp"
#include "race/OnEnableDisable.hpp"
#include "race/TestingCam.hpp"
#include "race/UIManager.hpp"
#include "tests/race/TrackTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// A follow camera rig with one camera, a trigger box 5 units down the track (-Z), and the two
// racers, which the test walks through it.
struct CameraTrack {
    // The world owns everything the pointers below refer to, so they hold for as long as this
    // struct does.
    World world;
    Camera* camera = nullptr;
    CameraRig* rig = nullptr;
    SceneObject* zone = nullptr;
    SceneObject* player = nullptr;
    SceneObject* ai = nullptr;

    CameraTrack() {
        freshRace();
        SceneObject& cam = world.createObject("FollowCam");
        cam.transform().setPosition({0.f, 3.f, 6.f});
        camera = &addRegistered<Camera>(cam);
        // The rig is filled in while detached, so its camera and anchor name are set when it joins
        // the world. Its anchor can then be read before any frame has run.
        auto o = world.makeDetached("CamControl");
        rig = &addRegistered<CameraRig>(*o);
        rig->cameras = {camera};
        rig->anchorName = "positionFollowPlayerCamera";  // as the race scene names them
        world.attach(std::move(o));
        zone = &block(world, "Zone", "Untagged", {0.f, 0.f, -5.f}, {4.f, 4.f, 1.f}, true);
        player = &racer("Runner", "Player", 0.f);
        ai = &racer("Rival", "AI", 0.3f);
    }
    SceneObject& racer(const std::string& name, const std::string& tag, float x) {
        SceneObject& o = world.createObject(name);
        o.setTag(tag);
        o.transform().setPosition({x, 0.f, 0.f});
        addRegistered<PhysicsBody>(o);
        addRegistered<SphereCollider>(o).radius = 0.4f;
        return o;
    }
    // Through the zone and on to z = -10, a fifth of a unit a frame (and back when asked).
    void pass(SceneObject& who, bool andBack = false) {
        // The racer keeps its own lane; only z changes during the pass.
        const float x = who.transform().position().x;
        // Both ends are included, so one way takes 51 frames, from z = 0 to z = -10. A test that
        // counts messages per frame depends on this number. Short steps also keep the racer from
        // jumping over the zone.
        for (int i = 0; i <= 50; ++i) {
            who.transform().setPosition({x, 0.f, -0.2f * float(i)});
            world.runFrame();
        }
        // The return repeats the far end and takes another 51 frames back to z = 0. When `andBack`
        // is false the loop ends before its first step.
        for (int i = 50; andBack && i >= 0; --i) {
            who.transform().setPosition({x, 0.f, -0.2f * float(i)});
            world.runFrame();
        }
    }
    SceneObject& spot(const std::string& name, glm::vec3 at, float yaw = 0.f) {
        SceneObject& o = world.createObject(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0.f, yaw, 0.f});
        return o;
    }
    // A trigger that has fired switches its box collider off, so the collider's enabled flag tells
    // whether it can still fire. The zone must have a box collider.
    bool armed() const { return zone->getComponent<BoxCollider>()->enabled(); }
    glm::vec3 anchorAt() const { return rig->anchor(0)->transform().position(); }
};

} // namespace

TEST(RaceCameras, ACameraSwitchMovesTheAnchorToTheChosenCharactersSpotOnce) {
    CameraTrack t;
    // The choice is stored before the first frame, which is when it is read into
    // GameConstant::playerIndex.
    t.world.store().writeInt(SavedKeys::currentSelectedPlayer, 2);
    auto& change = addRegistered<CameraSwitch>(*t.zone);
    // The spots are at x = 0, 10 and 20, so the anchor's final x shows which element was used.
    for (int i = 0; i < 3; ++i) change.changePosition.emplace_back(&t.spot("Spot", {10.f * float(i), 4.f, 0.f}));
    LogCapture log;
    // Taken before any racer moves, so it is the reference for the AI racer's pass having no
    // effect.
    const glm::vec3 before = t.anchorAt();

    t.pass(*t.ai, true);
    EXPECT_EQ(GameConstant::playerIndex, 2) << "read from the store on the first frame";
    EXPECT_EQ(t.anchorAt(), before) << "the AI racer changes nothing";
    EXPECT_TRUE(t.armed());
    EXPECT_EQ(log.count("it's working"), 0);

    t.pass(*t.player, true);
    // With this the player has crossed the zone three times in all, yet each message may appear
    // only once.
    t.pass(*t.player);
    EXPECT_EQ(log.count("it's working"), 1);
    EXPECT_EQ(log.count("hello from camControl"), 1);
    EXPECT_FALSE(t.armed());
    EXPECT_LT(glm::distance(t.anchorAt(), glm::vec3(20.f, 4.f, 0.f)), 1e-4f) << "element 2";
}

TEST(RaceCameras, ATestingCamPinsTheCameraWhereItWasPutAndStopsFollowing) {
    CameraTrack t;
    // The rig starts with a target, so the empty list checked later is the trigger's doing.
    t.rig->target = {t.player};
    auto& pin = addRegistered<TestingCam>(*t.zone);
    pin.camControl = t.rig;
    pin.moveTowards = &t.spot("Overlook", {8.f, 6.f, -4.f}, 90.f);
    LogCapture log;

    t.pass(*t.ai);
    EXPECT_TRUE(t.armed());
    EXPECT_FALSE(pin.canMove);
    // The message comes once per frame, whether or not the trigger has fired, so the AI racer's
    // one-way pass gives 51.
    EXPECT_EQ(log.count("transition speed is0.5"), 51) << "every frame";

    t.pass(*t.player, true);
    EXPECT_EQ(log.count("Hello world"), 1);
    EXPECT_TRUE(pin.canMove);
    EXPECT_FALSE(t.armed());
    EXPECT_TRUE(t.rig->target.empty());
    // Two seconds give the camera time to settle at the overlook before its pose is compared.
    t.world.runFrames(120);
    const Transform& cam = t.camera->transform();
    EXPECT_LT(glm::distance(cam.position(), glm::vec3(8.f, 6.f, -4.f)), 1e-2f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.9999 means the two differ by less than about 1.7 degrees.
    EXPECT_GT(std::abs(glm::dot(cam.rotation(), pin.moveTowards->transform().rotation())), 0.9999f);
    // The player jumps far down the track; a camera still following would leave the overlook
    // during the next second.
    t.player->transform().setPosition({0.f, 0.f, -30.f});
    t.world.runFrames(60);
    EXPECT_LT(glm::distance(cam.position(), glm::vec3(8.f, 6.f, -4.f)), 1e-2f) << "follows no more";
}

TEST(RaceCameras, TheProgressBarEasesTowardsTheShareOfTheStretchCovered) {
    struct Case {
        float z;       // the racer, on a stretch from 0 to -10
        float target;  // share covered
    };
    // At z = 5 the racer is 15 units from the end of a 10-unit stretch, so the share stops at 0.
    // At z = -2.5 it has covered 2.5 of 10, which is 0.25.
    for (const Case& c : {Case{5.f, 0.f}, Case{0.f, 0.f}, Case{-2.5f, 0.25f}, Case{-10.f, 1.f}}) {
        SCOPED_TRACE("racer at z " + std::to_string(c.z));
        freshRace();
        World w;
        SceneObject& racer = w.createObject("Runner");
        auto& bar = addRegistered<Image>(w.createObject("Bar"));
        auto& ui = addRegistered<UIManager>(w.createObject("UI"));
        ui.startPosition = &w.createObject("Start");
        ui.endPosition = &w.createObject("End");
        ui.endPosition->transform().setPosition({0.f, 0.f, -10.f});
        ui.player = &racer;
        ui.progressionBarPlayer = &bar;
        // The first frame measures the whole stretch from the two markers, so it has to run before
        // the racer is placed.
        w.runFrame();
        EXPECT_FLOAT_EQ(ui.entireDistance, 10.f);

        racer.transform().setPosition({0.f, 0.f, c.z});
        // Starting half full lets the bar ease both ways. For a target of 0.25 one step gives 0.5
        // - 0.25 * 0.1 = 0.475.
        bar.setFillAmount(0.5f);
        w.runFrame(Clock::toUnits(0.02));  // a tenth of the gap
        EXPECT_NEAR(bar.fillAmount(), 0.5f + (c.target - 0.5f) * 0.1f, 1e-5f);
        // lastValue holds the target share itself, not the eased fill shown by the bar.
        EXPECT_NEAR(ui.lastValue, c.target, 1e-5f);
        // Even behind the start, 15 units from the end, the distance left is held to the length of
        // the stretch.
        EXPECT_LE(ui.distanceLeft, 10.f);
        w.runFrames(120);
        EXPECT_NEAR(bar.fillAmount(), c.target, 1e-3f);
    }
}

TEST(RaceCameras, TheWinAnimationStopsOnlyTheChosenCharactersRun) {
    freshRace();
    World w;
    w.store().writeInt(SavedKeys::currentSelectedPlayer, 1);
    auto o = w.makeDetached("Characters");
    auto& poses = addRegistered<AnimationController>(*o);
    std::vector<Animator*> anims;
    for (int i = 0; i < 3; ++i) {
        auto& a = addRegistered<Animator>(w.createObject("Character" + std::to_string(i)));
        a.controller = "runner";
        // All three characters run beforehand, so the test can see that just the chosen one stops.
        a.setBool("canRun", true);
        anims.push_back(&a);
        poses.playerAnim.emplace_back(&a);
    }
    w.attach(std::move(o));
    // No frame has run: attaching alone sets the shared instance and reads the saved index.
    EXPECT_EQ(AnimationController::instance.get(), &poses);
    EXPECT_EQ(GameConstant::playerIndex, 1);

    poses.GameWinAnimation();
    EXPECT_TRUE(anims[0]->getBool("canRun"));
    EXPECT_FALSE(anims[1]->getBool("canRun"));
    EXPECT_TRUE(anims[2]->getBool("canRun"));
    // With three characters the valid indices are 0 to 2, so the call must return without reaching
    // into the list.
    GameConstant::playerIndex = 5;  // no such character: nothing
    poses.GameWinAnimation();
}

TEST(RaceCameras, TheCanvasDrawsInFrontOfTheSelectionCameraOnlyWhileTheComponentIsEnabled) {
    freshRace();
    World w;
    auto& canvas = addRegistered<Canvas>(w.createObject("Canvas"));
    auto& selection = addRegistered<Camera>(w.createObject("SelectionCamera"));
    SceneObject& guns = w.createObject("Guns");
    // The guns start hidden, so their showing after the attach comes from the component being
    // enabled.
    guns.setActive(false);
    auto o = w.makeDetached("Selection");
    auto& swap = addRegistered<OnEnableDisable>(*o);
    swap.Guns = &guns;
    swap.canvas = &canvas;
    swap.SelectionCamera = &selection;
    // The references are set before this attach, which runs the enable hook at once; the checks
    // below need no frame.
    SceneObject& holder = w.attach(std::move(o));

    EXPECT_EQ(canvas.mode, CanvasMode::CameraSpace);
    EXPECT_EQ(canvas.camera.get(), &selection);
    EXPECT_TRUE(guns.activeSelf());

    swap.setEnabled(false);
    EXPECT_EQ(canvas.mode, CanvasMode::ScreenOverlay);
    EXPECT_EQ(canvas.camera.get(), &selection) << "the camera reference stays";
    EXPECT_FALSE(guns.activeSelf());

    swap.setEnabled(true);
    EXPECT_EQ(canvas.mode, CanvasMode::CameraSpace);
    // The component is enabled again just before this, so the switch back to the overlay comes
    // from its object alone.
    holder.setActive(false);  // deactivating the object is disabling too
    EXPECT_EQ(canvas.mode, CanvasMode::ScreenOverlay);
    EXPECT_FALSE(guns.activeSelf());
}

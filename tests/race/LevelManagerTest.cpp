// The level set-up: the level's environment alone, paths handed out and followers started on
// the first frame, the camera rig handed the character, a landing back on the player's path,
// and the eased progress bar.
#include "engine/core/Clock.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/ui/Image.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

using Env = LevelManager::LevelsTypes;

// A level on its own (no race controller): a player's character, two AI racers, their paths
// along -Z, the start at the origin, the end 10 units ahead and a progress bar.
struct Level {
    // The world owns every object built here. The raw pointers below only refer into it and are
    // valid as long as this struct lives.
    World w;
    SceneObject* player = nullptr;
    PathFollower* playerFollower = nullptr;
    WaypointPath* playerPath = nullptr;
    std::vector<PathFollower*> aiFollowers;
    std::vector<Animator*> aiAnims;
    std::vector<WaypointPath*> aiPaths;
    Image* bar = nullptr;
    LevelManager* manager = nullptr;

    // `playerFollows` false: the character has no follower, so only the test moves it.
    explicit Level(bool playerFollows = true) {
        freshRace();
        player = &w.createObject("Runner");
        if (playerFollows) playerFollower = &addRegistered<PathFollower>(*player);
        if (playerFollower) playerFollower->speed = 10.f;
        bar = &addRegistered<Image>(w.createObject("ProgressFill"));
        // The bar starts empty, so any fill a test reads later was put there by the level manager.
        bar->setFillAmount(0.f);

        // The level is built detached and attached last. Attaching already runs hooks, so the
        // paths, racers and markers must be in place by then.
        auto o = w.makeDetached("Level");
        manager = &addRegistered<LevelManager>(*o);
        playerPath = &path(*o, "PlayerPath", 0.f);
        manager->player = {player};
        manager->playerPath = playerPath;
        for (int i = 0; i < 2; ++i) {
            SceneObject& ai = w.createObject("Ai" + std::to_string(i));
            aiFollowers.push_back(&addRegistered<PathFollower>(ai));
            aiFollowers.back()->setEnabled(i == 0);  // one waits disabled
            auto figure = w.makeDetached("Figure");
            aiAnims.push_back(&addRegistered<Animator>(*figure));
            aiAnims.back()->controller = "runner";
            // The figure's animator starts disabled, so a test can tell that the level switched it
            // on.
            aiAnims.back()->setEnabled(false);
            ai.adoptChild(std::move(figure));
            // The AI paths lie at x = 2 and x = 4, beside the player's at x = 0, so a racer given
            // the wrong path can be told apart.
            aiPaths.push_back(&path(*o, "AiPath" + std::to_string(i), 2.f + 2.f * float(i)));
            manager->aiPlayers.emplace_back(&ai);
            manager->aiPlayerPath.emplace_back(aiPaths.back());
        }
        auto start = w.makeDetached("Start");
        auto end = w.makeDetached("End");
        // The end marker is at z = -10, while the paths run on to z = -38 (20 waypoints, 2 units
        // apart). Progress is therefore full well before the path ends.
        end->transform().setLocalPosition({0.f, 0.f, -10.f});
        manager->startPosition = start.get();
        manager->endPosition = end.get();
        manager->progressionBarPlayer = bar;
        // The manager's pointers were taken before these moves. Adopting hands over ownership and
        // leaves the object where it is.
        o->adoptChild(std::move(start));
        o->adoptChild(std::move(end));
        w.attach(std::move(o));
    }

    WaypointPath& path(SceneObject& level, const std::string& name, float x) {
        auto o = w.makeDetached(name);
        auto& p = addRegistered<WaypointPath>(*o);
        p.points = straightTrack(x, 20);
        level.adoptChild(std::move(o));
        return p;
    }
};

} // namespace

TEST(RaceLevel, OnlyTheLevelsEnvironmentShowsWhateverWasShowing) {
    // Each environment type is tried with all four showing, none showing, and only the first
    // showing, so both switching on and switching off are covered.
    for (Env type : {Env::water, Env::jungle, Env::desert, Env::rock})
        for (unsigned shownBefore : {0b1111u, 0b0000u, 0b0001u}) {
            freshRace();
            World w;
            std::vector<SceneObject*> envs;
            for (int i = 0; i < 4; ++i) {
                envs.push_back(&w.createObject("Env" + std::to_string(i)));
                // Bit i of the mask is environment i: 0b0001 shows only envs[0], the water.
                envs.back()->setActive((shownBefore >> i) & 1u);
            }
            auto o = w.makeDetached("Level");
            auto& manager = addRegistered<LevelManager>(*o);
            manager.levelType = type;
            manager.waterEnv = envs[0];
            manager.jungleEnv = envs[1];
            manager.desertEnv = envs[2];
            manager.rockEnv = envs[3];
            w.attach(std::move(o));
            // No frame has run, so attaching alone must choose the environment. The comparison
            // relies on the enum's order water, jungle, desert, rock matching the order of envs.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(envs[std::size_t(i)]->activeSelf(), i == int(type)) << "type " << int(type) << ", shown before " << shownBefore;
        }
}

TEST(RaceLevel, TheFirstFrameGivesEveryRacerItsPathAndStartsIt) {
    Level l;
    l.w.runFrame();
    EXPECT_EQ(l.playerFollower->path.get(), l.playerPath);
    EXPECT_TRUE(l.playerFollower->isMoving());
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("AI racer " + std::to_string(i));
        EXPECT_EQ(l.aiFollowers[i]->path.get(), l.aiPaths[i]);
        EXPECT_TRUE(l.aiFollowers[i]->enabled());
        EXPECT_TRUE(l.aiFollowers[i]->isMoving());
        EXPECT_TRUE(l.aiAnims[i]->enabled());
        EXPECT_TRUE(l.aiAnims[i]->getBool("canRun"));
    }
    l.w.runFrames(30);
    // Thirty frames are 0.5 s, so 5 units along -Z. The tolerance of 0.2 is a little more than the
    // 0.17 units covered in one frame, so it doesn't matter whether the first frame already moves
    // the racer.
    EXPECT_NEAR(l.player->transform().position().z, -5.f, 0.2f);  // half a second at 10
}

TEST(RaceLevel, TheFirstFrameHandsTheCameraRigTheSavedCharacterAndItsStartPose) {
    freshRace();
    World w;
    // The choice is saved before the first frame, which is when the level reads it and passes it
    // on.
    w.store().writeInt(SavedKeys::currentSelectedPlayer, 1);
    SceneObject& first = w.createObject("Runner0");
    SceneObject& second = w.createObject("Runner1");
    second.transform().setPosition({4.f, 0.f, 0.f});
    SceneObject& camObject = w.createObject("FollowCam");
    auto& cam = addRegistered<Camera>(camObject);
    auto rigTree = w.makeDetached("CameraRig");
    auto& rig = addRegistered<CameraRig>(*rigTree);
    rig.target = {&first, &second};
    rig.cameras = {&cam};
    rig.anchorName = "positionFollowPlayerCamera";  // no key: the race hands it the index
    w.attach(std::move(rigTree));
    SceneObject& spot0 = w.createObject("Spot0");
    SceneObject& spot1 = w.createObject("Spot1");
    spot1.transform().setPosition({4.f, 3.f, 6.f});
    auto o = w.makeDetached("Level");
    auto& manager = addRegistered<LevelManager>(*o);
    manager.player = {&first, &second};
    manager.startCamPosition = {&spot0, &spot1};
    w.attach(std::move(o));
    // Attaching the level hasn't touched the rig yet, so the change to 1 below is the first
    // frame's doing.
    EXPECT_EQ(rig.characterIndex, 0);

    w.runFrame();
    EXPECT_EQ(GameConstant::playerIndex, 1);
    EXPECT_EQ(rig.characterIndex, 1);
    EXPECT_EQ(&rig.followed(), &second);
    // The start spot (4, 3, 6) is (0, 3, 6) away from the character at (4, 0, 0). After this move
    // to z = -2 the same offset puts the anchor at (4, 3, 4).
    second.transform().translate({0.f, 0.f, -2.f});
    w.runFrame();
    // The anchor took the second character's start pose, and keeps that offset to it.
    EXPECT_LT(glm::distance(rig.anchor(0)->transform().position(), glm::vec3(4.f, 3.f, 4.f)), 1e-4f);
}

TEST(RaceLevel, ALandingContinuesAlongThePlayersPathFromTheGivenWaypoint) {
    Level l;
    // The racer first runs normally for a few frames, so the landing has to redirect a follower
    // that is already under way.
    l.w.runFrames(10);
    l.player->transform().setPosition({0.f, 3.f, -24.f});  // above waypoint 12, coming down
    l.manager->LandPlayer(12);
    EXPECT_EQ(l.playerFollower->path.get(), l.playerPath);
    EXPECT_EQ(l.playerFollower->targetWaypoint(), 12);
    // At 10 units a second, 12 frames cover 2 units. One unit of the drop is left, so waypoint 12
    // must still be the target.
    l.w.runFrames(12);  // 2 of the 3 units down to it
    EXPECT_EQ(l.playerFollower->targetWaypoint(), 12);
    // Of these 2 units, one finishes the drop and one goes on along the track, from z = -24 to z =
    // -25.
    l.w.runFrames(12);  // onto 12 and on towards 13
    EXPECT_EQ(l.playerFollower->currentWaypoint(), 12);
    EXPECT_EQ(l.playerFollower->targetWaypoint(), 13);
    EXPECT_NEAR(l.player->transform().position().z, -25.f, 0.01f);
    // Nine frames add 1.5 units, reaching z = -26.5, which is past waypoint 13 at z = -26.
    l.w.runFrames(9);
    EXPECT_EQ(l.playerFollower->currentWaypoint(), 13);
}

TEST(RaceLevel, TheProgressBarEasesAFifthOfASecondBehind) {
    // Without a follower the character stays where the test puts it, so the distance to the end is
    // fixed while the bar eases.
    Level l(false);
    l.player->transform().setPosition({0.f, 0.f, -10.f});  // on the end
    // A frame of 0.02 s is a tenth of the 0.2 s easing time, so the bar covers a tenth of the gap
    // from 0 to 1.
    l.w.runFrame(Clock::toUnits(0.02));
    EXPECT_NEAR(l.bar->fillAmount(), 0.1f, 1e-5f);
}

TEST(RaceLevel, TheProgressBarTendsToHowCloseThePlayerIsToTheEnd) {
    struct Case {
        glm::vec3 at;
        float fillBefore, fill;
    };
    // Each bar starts away from its expected fill, so one that never moved would fail. At z = -4,
    // 6 of the 10 units remain, giving 1 - 6/10 = 0.4; at z = 25 the distance is 35, and the fill
    // stops at 0 instead of going negative.
    const Case cases[] = {{{0.f, 0.f, 0.f}, 1.f, 0.f},     // the start
                          {{0.f, 0.f, -10.f}, 0.f, 1.f},   // the end
                          {{0.f, 0.f, -4.f}, 0.f, 0.4f},   // on the way
                          {{0.f, 0.f, 25.f}, 1.f, 0.f}};   // farther back than the start
    for (const Case& c : cases) {
        Level l(false);
        l.bar->setFillAmount(c.fillBefore);
        l.player->transform().setPosition(c.at);
        // Five seconds are many times the easing time, so what remains of the gap is far below the
        // tolerance.
        l.w.runFrames(300);
        EXPECT_NEAR(l.bar->fillAmount(), c.fill, 1e-3f) << "at z " << c.at.z;
    }
}

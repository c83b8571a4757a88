// Shared pieces of the race tests: the race's types registered and its statics cleared, a touch
// the test holds and lets go, and a small race built in code. The race is laid out like the race
// scene (racers first, the race controller last), so hooks run in the scene's order.
// Raw pointers of the rig are valid until the first scene change; hold Refs across one.
#pragma once

#include "audio/AudioTypes.hpp"
#include "audio/GameSoundManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/CoreTypes.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/motion/MotionTypes.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "engine/physics/PhysicsBody.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"
#include "race/PlayerController.hpp"
#include "race/PlayerMove.hpp"
#include "race/RaceAnimations.hpp"
#include "race/RaceMeshes.hpp"
#include "race/RaceTypes.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ts::test {

// Registers every type and model a race uses (the race's statics live in each world: a new one starts fresh).
inline void freshRace() {
    registerCoreTypes();
    registerAudioTypes();
    registerRaceTypes();
    registerPhysicsTypes();
    registerMotionTypes();
    registerMediaTypes();
    // The racers' figures and animations, as the game registers them at start-up.
    static const bool contentAdded = [] {
        registerRaceMeshes();
        registerRaceAnimations();
        return true;
    }();
    (void)contentAdded;
}

// The screen, held or not as the test says, sampled in step 1 of every frame.
struct HeldTouch : InputSource {
    bool down = false;
    void poll(Input& input, std::uint64_t) override { input.setTouching(down); }
};

// A straight track along -Z, a waypoint every 2 units.
inline std::vector<glm::vec3> straightTrack(float x, int count) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < count; ++i) points.push_back({x, 0.f, -2.f * float(i)});
    return points;
}

// One player's character and one AI racer on level 0 of `levelCount` levels, the count-down
// pictures, the panels and labels, and the race controller (GamePlay + PlayerMove). The scene
// registry has 1 "MenuScene" and 2 "Race" (tiny files under fixtures/scenes/race), and "Race"
// is the active scene, so the controller's scene changes resolve.
// Frame 1 runs GamePlay's first frame (characters, level, count-down); frame 2 the level's.
struct RaceRig {
    static constexpr int kWaypoints = 20;
    static constexpr float kPlayerPace = 3.f;  // the follower's own speed, not the runner's 5
    static constexpr float kRivalPace = 4.f;

    World world;
    HeldTouch touch;
    SceneObject* player = nullptr;
    SceneObject* rival = nullptr;
    PathFollower* playerFollower = nullptr;
    PathFollower* rivalFollower = nullptr;
    Animator* playerAnim = nullptr;
    Animator* rivalAnim = nullptr;
    PhysicsBody* playerBody = nullptr;
    PhysicsBody* rivalBody = nullptr;
    WaypointPath* playerPath = nullptr;
    WaypointPath* rivalPath = nullptr;
    LevelManager* level = nullptr;
    std::vector<SceneObject*> levels;
    SceneObject* countDownPanel = nullptr;
    SceneObject* mainPanel = nullptr;
    SceneObject* completePanel = nullptr;
    SceneObject* failPanel = nullptr;
    SceneObject* pausePanel = nullptr;
    std::vector<SceneObject*> numbers;
    TextLabel* levelLeft = nullptr;
    TextLabel* levelRight = nullptr;
    TextLabel* coins = nullptr;
    SceneObject* controller = nullptr;
    GamePlay* game = nullptr;
    PlayerMove* runner = nullptr;

    explicit RaceRig(int levelCount = 3) {
        freshRace();
        world.setInputSource(&touch);
        SceneManager& scenes = world.scenes();
        scenes.setContentRoot(TAPSTRIDE_FIXTURES_DIR);
        scenes.registerScene(1, "MenuScene", "scenes/race/Menu.json");
        scenes.registerScene(2, "Race", "scenes/race/Race.json");
        std::vector<std::string> errors;
        EXPECT_TRUE(scenes.loadNow(2, &errors)) << (errors.empty() ? "" : errors.front());

        player = &racer("Runner", "Player", 0, kPlayerPace, playerFollower, playerAnim, playerBody);
        rival = &racer("Rival", "AI", 1, kRivalPace, rivalFollower, rivalAnim, rivalBody);
        buildLevels(levelCount);
        buildUi();
        buildController();
    }

    KeyValueStore& store() { return world.store(); }

    // A wallet paying rewards[i] for level i, registered as the run's wallet.
    StoreScriptHandler& addWallet(std::vector<int> rewards) {
        auto o = world.makeDetached("Wallet");
        auto& wallet = addRegistered<StoreScriptHandler>(*o);
        wallet.rewardPerLevels = std::move(rewards);
        world.attach(std::move(o));
        return wallet;
    }

    // Both first frames, then the race started as the last count-down picture's button does.
    void startRace() {
        world.runFrames(2);
        game->PlayButton();
    }

private:
    SceneObject& racer(const std::string& name, const std::string& tag, int index, float pace, PathFollower*& follower,
                       Animator*& anim, PhysicsBody*& body) {
        auto o = world.makeDetached(name);
        o->setTag(tag);
        o->setActive(false);  // GamePlay shows the chosen ones
        follower = &addRegistered<PathFollower>(*o);
        follower->speed = pace;
        body = &addRegistered<PhysicsBody>(*o);
        body->isKinematic = false;
        addRegistered<SphereCollider>(*o).radius = 0.4f;
        addRegistered<PlayerController>(*o).playerIndexValue = index;
        auto figure = world.makeDetached("Figure");
        anim = &addRegistered<Animator>(*figure);
        anim->controller = "runner";
        o->adoptChild(std::move(figure));
        o->transform().setLocalPosition({index == 0 ? 0.f : 2.f, 0.f, 0.f});
        return world.attach(std::move(o));
    }

    void buildLevels(int count) {
        SceneObject& root = world.createObject("Levels");
        for (int i = 0; i < count; ++i) {
            auto o = world.makeDetached("Level" + std::to_string(i));
            o->setActive(false);  // GamePlay shows the selected one
            if (i == 0) {
                auto mine = world.makeDetached("PlayerPath");
                playerPath = &addRegistered<WaypointPath>(*mine);
                playerPath->points = straightTrack(0.f, kWaypoints);
                auto theirs = world.makeDetached("AiPath");
                rivalPath = &addRegistered<WaypointPath>(*theirs);
                rivalPath->points = straightTrack(2.f, kWaypoints);
                auto start = world.makeDetached("Start");
                auto end = world.makeDetached("End");
                end->transform().setLocalPosition({0.f, 0.f, -2.f * (kWaypoints - 1)});
                level = &addRegistered<LevelManager>(*o);
                level->player = {player};
                level->playerPath = playerPath;
                level->aiPlayers = {rival};
                level->aiPlayerPath = {rivalPath};
                level->startPosition = start.get();
                level->endPosition = end.get();
                o->adoptChild(std::move(mine));
                o->adoptChild(std::move(theirs));
                o->adoptChild(std::move(start));
                o->adoptChild(std::move(end));
            }
            levels.push_back(&root.adoptChild(std::move(o)));
        }
    }

    SceneObject& hidden(const std::string& name) {
        SceneObject& o = world.createObject(name);
        o.setActive(false);
        return o;
    }

    TextLabel& label(const std::string& name) { return addRegistered<TextLabel>(world.createObject(name)); }

    void buildUi() {
        countDownPanel = &hidden("CountDownPanel");
        mainPanel = &hidden("MainPanel");
        completePanel = &hidden("CompletePanel");
        failPanel = &hidden("FailPanel");
        pausePanel = &hidden("PausePanel");
        for (int i = 0; i < 5; ++i) numbers.push_back(&hidden("Number" + std::to_string(i)));
        levelLeft = &label("LevelLeft");
        levelRight = &label("LevelRight");
        coins = &label("Coins");
    }

    void buildController() {
        auto o = world.makeDetached("GameController");
        game = &addRegistered<GamePlay>(*o);
        game->mainPanel = mainPanel;
        game->countDownPanel = countDownPanel;
        game->levelCompletePanel = completePanel;
        game->levelFailPanel = failPanel;
        game->pausePanel = pausePanel;
        game->levelNoTextLeft = levelLeft;
        game->levelNoTextRight = levelRight;
        game->totalCoinsEarned = coins;
        game->player = {player};
        game->aiPlayer = {rival};
        for (SceneObject* l : levels) game->levels.emplace_back(l);
        for (SceneObject* n : numbers) game->countDownNumbers.emplace_back(n);
        runner = &addRegistered<PlayerMove>(*o);
        runner->playerObj = {playerFollower};
        runner->aiObj = {rivalFollower};
        runner->playerAnim = {playerAnim};
        runner->aiAnim = {rivalAnim};
        controller = &world.attach(std::move(o));
    }
};

} // namespace ts::test

/*
 * Prepares the level in two stages and then measures progress. onCreate picks the scenery;
 * onFirstFrame reads the chosen character's index, which selects the camera pose and the racer
 * here and is shared with PlayerMove through GameConstant::playerIndex. The straight-line track
 * length taken there is the divisor for the progress that onFrame computes. PowerUp comes back in
 * through LandPlayer to return a racer to playerPath after a flight.
 */
#include "race/LevelManager.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

// Null for an index out of range and for an empty entry alike, so callers need one test. The sign
// is checked first because a negative index would turn into a huge size_t.
SceneObject* at(const std::vector<Ref<SceneObject>>& list, int index) {
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)].get() : nullptr;
}

void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

// Gives the follower its path and starts it; `held` pauses it at once. The runner holds the
// racers until the race starts, but its onFrame may come after theirs (the race scene lists the
// racers first), so a racer started here without the hold would take one step before the start.
void startOn(PathFollower& follower, WaypointPath* path, bool held) {
    // Path and start flag are set before the follower is enabled, since enabling starts it with
    // what they hold at that moment.
    follower.path = path;
    follower.startOnEnable = true;
    // Enabling starts it; SetPath covers a follower that was enabled already.
    if (follower.enabled())
        follower.SetPath(path);
    else
        follower.setEnabled(true);
    if (held) follower.Pause();
}

} // namespace

void LevelManager::describe(Schema<LevelManager>& s) {
    s.field("startCamPosition", &LevelManager::startCamPosition)
        .field("player", &LevelManager::player)
        .field("currentPlayer", &LevelManager::currentPlayer)
        .field("playerPath", &LevelManager::playerPath)
        .field("aiPlayers", &LevelManager::aiPlayers)
        .field("aiPlayerPath", &LevelManager::aiPlayerPath)
        .field("startPosition", &LevelManager::startPosition)
        .field("endPosition", &LevelManager::endPosition)
        .field("distanceLeft", &LevelManager::distanceLeft)
        .field("entireDistance", &LevelManager::entireDistance)
        .field("progressionBarPlayer", &LevelManager::progressionBarPlayer)
        .field("powerUP", &LevelManager::powerUP)
        .field("finalCam", &LevelManager::finalCam)
        .field("tempVar", &LevelManager::tempVar)
        .field("lastValue", &LevelManager::lastValue)
        .field("levelType", &LevelManager::levelType)
        .field("waterEnv", &LevelManager::waterEnv)
        .field("jungleEnv", &LevelManager::jungleEnv)
        .field("desertEnv", &LevelManager::desertEnv)
        .field("rockEnv", &LevelManager::rockEnv)
        .op("LandPlayer", &LevelManager::LandPlayer);
}

// Longer lists pass; only missing entries are errors. The distance check needs both markers, and
// without them onFirstFrame leaves entireDistance as it was.
void LevelManager::validate(Validation& v) const {
    if (aiPlayerPath.size() < aiPlayers.size()) v.error("aiPlayerPath", "needs a path for every AI racer");
    if (startCamPosition.size() < player.size()) v.error("startCamPosition", "needs a pose for every character");
    if (startPosition && endPosition &&
        glm::distance(startPosition->transform().position(), endPosition->transform().position()) < 1e-3f)
        v.error("endPosition", "must stand apart from startPosition (their distance divides the progress)");
}

void LevelManager::onCreate() {
    instance = this;
    // Exactly the environment of this level shows; any other value changes nothing.
    const Ref<SceneObject>* envs[] = {&waterEnv, &jungleEnv, &desertEnv, &rockEnv};
    // The order of envs follows the numbers of LevelsTypes: desert is 2, so entry 2 shows and the
    // other three hide. A new type needs an entry in envs, the same position in both, and new
    // bounds in the test and the loop.
    const int chosen = int(levelType);
    if (chosen < 0 || chosen > 3) return;
    for (int i = 0; i < 4; ++i) setActive(*envs[i], i == chosen);
}

void LevelManager::onFirstFrame() {
    // PlayerMove reads the same key with the same default into the same global, so the two agree
    // whichever runs its first frame earlier.
    currentPlayer = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
    GameConstant::playerIndex = currentPlayer;
    if (CameraRig* rig = CameraRig::instance.get()) {
        // The rig follows the race's character from now on, whatever it read on creation.
        rig->characterIndex = currentPlayer;
        rig->ChangePlayerCamPosition(at(startCamPosition, currentPlayer));
    }
    // Without a GamePlay nothing is held: the followers run at once and the AI animators start
    // with "canRun" on.
    const bool held = GamePlay::instance && !GamePlay::instance->isGameStarted;

    if (SceneObject* me = at(player, currentPlayer)) {
        if (auto* follower = me->getComponent<PathFollower>()) startOn(*follower, playerPath.get(), held);
    } else {
        Log::errorf("LevelManager.player has no entry ", currentPlayer);
    }
    for (std::size_t i = 0; i < aiPlayers.size(); ++i) {
        SceneObject* ai = aiPlayers[i].get();
        if (!ai) continue;
        // An AI racer beyond the end of the path list gets a null path instead of reading outside
        // the list.
        WaypointPath* path = i < aiPlayerPath.size() ? aiPlayerPath[i].get() : nullptr;
        if (auto* follower = ai->getComponent<PathFollower>()) startOn(*follower, path, held);
        if (auto* anim = ai->getComponentInChildren<Animator>(true)) {
            anim->setEnabled(true);
            anim->setBool("canRun", !held);  // the runner sets it when the race starts
        }
    }
    if (startPosition && endPosition)
        entireDistance = std::abs(glm::distance(endPosition->transform().position(), startPosition->transform().position()));
}

void LevelManager::onFrame() {
    SceneObject* me = at(player, currentPlayer);
    // Without a racer, an end marker or a measured length there is nothing to divide by, so the
    // bar and lastValue keep their values.
    if (!me || !endPosition || entireDistance <= 0.f) return;
    float d = glm::distance(me->transform().position(), endPosition->transform().position());
    distanceLeft = d;
    // A racer further from the end than the start marker is counts as no progress, not as
    // negative. With a length of 200, a distance of 150 gives 0.25, and 210 gives 0.
    if (d > entireDistance) {
        d = entireDistance;
        distanceLeft = entireDistance;
    }
    const float fraction = (entireDistance - d) / entireDistance;
    if (progressionBarPlayer) {
        const float fill = progressionBarPlayer->fillAmount();
        // Closes part of the gap each frame: at 0.02 s t is 0.1, so a fill of 0.2 heading for 0.6
        // becomes 0.24. The cap at 1 makes frames longer than 0.2 s land on the target without
        // overshooting. lastValue keeps the uneased fraction.
        const float t = std::min(1.f, world().deltaTime() * 5.f);
        progressionBarPlayer->setFillAmount(fill + (fraction - fill) * t);
    }
    lastValue = fraction;
}

// Works on the character chosen at the first frame, not on a racer passed in. The start waypoint
// must be written before SetPath, which begins the path from it.
void LevelManager::LandPlayer(int landingIndex) {
    SceneObject* me = at(player, currentPlayer);
    auto* follower = me ? me->getComponent<PathFollower>() : nullptr;
    if (!follower) return;
    follower->startWaypoint = landingIndex;
    follower->SetPath(playerPath.get());
}

} // namespace ts

/*
 * Runs the race as a small state machine polled in onFrame. GamePlay's isGameStarted opens it,
 * isEnemyStarted marks that the AI racer has been released, and isGameFinished closes it. In
 * between, GamePlay's gamePlayType decides whether touch or a power-up drives the player's
 * follower. GameFinish and GamelevelFailed stop both racers first and then report the result to
 * GamePlay.
 */
#include "race/PlayerMove.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/PhysicsBody.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

namespace ts {
namespace {

template <class T> T* at(const std::vector<Ref<T>>& list, int index) {
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)].get() : nullptr;
}

// Falls back to the first AI racer while there is no GamePlay.
int aiIndex() { return GamePlay::instance ? GamePlay::instance->aiPlayerObj : 0; }

void setRun(Animator* a, bool run) {
    if (a) a->setBool("canRun", run);
}

void pause(PathFollower* f) {
    if (f) f->Pause();
}

// A kinematic body is no longer pushed by forces or contacts, so a stopped racer stays where the
// race ended.
void makeKinematic(PathFollower* f) {
    if (!f) return;
    if (auto* body = f->object().getComponent<PhysicsBody>()) body->isKinematic = true;
}

} // namespace

void PlayerMove::describe(Schema<PlayerMove>& s) {
    s.field("playerObj", &PlayerMove::playerObj)
        .field("aiObj", &PlayerMove::aiObj)
        .field("playerAnim", &PlayerMove::playerAnim)
        .field("aiAnim", &PlayerMove::aiAnim)
        .field("playerCurrentPathIndex", &PlayerMove::playerCurrentPathIndex)
        .field("aiCurrentPathIndex", &PlayerMove::aiCurrentPathIndex)
        .field("isGameFinished", &PlayerMove::isGameFinished)
        .field("isGameStarted", &PlayerMove::isGameStarted)
        .field("isEnemyStarted", &PlayerMove::isEnemyStarted)
        .op("GameFinish", &PlayerMove::GameFinish)
        .op("GamelevelFailed", &PlayerMove::GamelevelFailed)
        .op("Respawn", &PlayerMove::Respawn)
        .op("PlayerStarted", &PlayerMove::PlayerStarted);
}

// These four look the racer up on every call, because the indices live outside this class and can
// change after creation. Each returns null when its index has no entry, which callers must test.
PathFollower* PlayerMove::playerFollower() const { return at(playerObj, GameConstant::playerIndex); }
PathFollower* PlayerMove::aiFollower() const { return at(aiObj, aiIndex()); }
Animator* PlayerMove::playerAnimator() const { return at(playerAnim, GameConstant::playerIndex); }
Animator* PlayerMove::aiAnimator() const { return at(aiAnim, aiIndex()); }

void PlayerMove::onCreate() { instance = this; }

void PlayerMove::onFirstFrame() {
    isGameFinished = false;
    isEnemyStarted = false;
    GameConstant::playerIndex = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
}

void PlayerMove::onFrame() {
    GamePlay* game = GamePlay::instance.get();
    if (!game) return;
    PathFollower* me = playerFollower();
    PathFollower* ai = aiFollower();
    // The hold is repeated every frame before the start, so a follower that something else starts
    // meanwhile, as LevelManager does on its first frame, is stopped again.
    if (!game->isGameStarted) {
        pause(ai);
        setRun(aiAnimator(), false);
        setRun(playerAnimator(), false);
        pause(me);
    } else if (!isEnemyStarted) {
        PlayerStarted();
    }
    // Recorded ahead of the return below, so both indices stay current before the start and after
    // the finish too.
    if (me) playerCurrentPathIndex = me->currentWaypoint();
    if (ai) aiCurrentPathIndex = ai->currentWaypoint();
    // After the finish a touch must not resume the follower that the ending paused.
    if (!game->isGameStarted || isGameFinished) return;

    switch (game->gamePlayType) {
    case GameplayType::normal:
        if (world().input().touching()) {
            if (me) {
                me->setEnabled(true);
                // The speed value, not ChangeSpeed: it applies to the next movement built (a
                // landing after a flight); the movement in progress keeps its pace, so a boost's
                // end speed lasts until then.
                me->speed = kRunSpeed;
            }
            setRun(playerAnimator(), true);
            if (me) me->Resume();
        } else {
            // Lifting the finger pauses the follower instead of stopping it, so the next touch
            // resumes the same movement.
            setRun(playerAnimator(), false);
            pause(me);
        }
        break;
    // Touch is ignored here: the racer keeps moving for the whole effect, and its animation is
    // left to PowerUp.
    case GameplayType::powerUp:
        if (me) me->Resume();
        break;
    }
}

// The flag makes repeated calls harmless: onFrame and a call through the op release the AI racer
// once between them.
void PlayerMove::PlayerStarted() {
    if (isEnemyStarted) return;
    isEnemyStarted = true;
    if (PathFollower* ai = aiFollower()) ai->Resume();
    setRun(aiAnimator(), true);
}

void PlayerMove::makeBodiesKinematic() {
    makeKinematic(playerFollower());
    makeKinematic(aiFollower());
}

// playerValue names the winner: 1, the AI racer, fails the level and 0 completes it. Any other
// value stops the racers without reporting a result, and so does a missing GamePlay.
void PlayerMove::GameFinish(int playerValue) {
    isGameFinished = true;
    setRun(playerAnimator(), false);
    pause(playerFollower());
    setRun(aiAnimator(), false);
    pause(aiFollower());
    makeBodiesKinematic();
    GamePlay* game = GamePlay::instance.get();
    if (!game) return;
    if (playerValue == 1)
        game->LevelFail();
    else if (playerValue == 0)
        game->LevelComplete();
}

// Unlike GameFinish, both racer values lead to LevelFail here. The player's animator also gets
// "isDance", while the AI's only stops running.
void PlayerMove::GamelevelFailed(int playerValue) {
    isGameFinished = true;
    if (Animator* a = playerAnimator()) {
        a->setBool("canRun", false);
        a->setBool("isDance", true);
    }
    pause(playerFollower());
    setRun(aiAnimator(), false);
    pause(aiFollower());
    makeBodiesKinematic();
    if ((playerValue == 0 || playerValue == 1) && GamePlay::instance) GamePlay::instance->LevelFail();
}

// Each racer returns to its own checkpoint from GameConstant, and any other value is ignored.
void PlayerMove::Respawn(int playerValue) {
    if (playerValue == 1) {
        if (PathFollower* ai = aiFollower()) ai->ResetToWaypoint(GameConstant::aiCheckPoint);
    } else if (playerValue == 0) {
        if (PathFollower* me = playerFollower()) me->ResetToWaypoint(GameConstant::playerCheckPoint);
    }
}

} // namespace ts

// PlayerMove: the player runner. Holds both racers until the race starts, starts the AI racer
// once in the first frame of the race, drives the player's character by touch (it runs only
// while the screen is touched: no smoothing, no delay), and ends the race for both racers when
// the finishing line or a hurdle reports it. Racer identity: 0 the player's character, 1 the
// AI racer. Per-character arrays are indexed by GameConstant::playerIndex, per-AI-racer arrays
// by GamePlay::instance->aiPlayerObj.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class PlayerMove : public Component {
public:
    std::vector<Ref<PathFollower>> playerObj;
    std::vector<Ref<PathFollower>> aiObj;
    std::vector<Ref<Animator>> playerAnim;
    std::vector<Ref<Animator>> aiAnim;
    static inline WorldRef<PlayerMove> instance;
    int playerCurrentPathIndex = 0;
    int aiCurrentPathIndex = 0;
    bool isGameFinished = false;
    bool isGameStarted = false;  // nothing uses it: the race's start flag is GamePlay's
    bool isEnemyStarted = false;

    // The speed the runner writes every touched frame.
    static constexpr float kRunSpeed = 5.f;

    static void describe(Schema<PlayerMove>& s);
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    void GameFinish(int playerValue);
    void GamelevelFailed(int playerValue);
    void Respawn(int playerValue);
    void PlayerStarted();

private:
    PathFollower* playerFollower() const;
    PathFollower* aiFollower() const;
    Animator* playerAnimator() const;
    Animator* aiAnimator() const;
    void makeBodiesKinematic();
};

} // namespace ts

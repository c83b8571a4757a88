/*
 * Ties the C++ component classes and enums of the race to the names that scene files use for them.
 * One function makes all the registrations, so it has to run before a scene that uses these names
 * is read. Names and types are paired by hand, and the compiler does not check that they agree.
 */
#include "race/RaceTypes.hpp"

#include "engine/scene/Schema.hpp"
#include "race/AnimationController.hpp"
#include "race/CameraSwitch.hpp"
#include "race/CheckPointSave.hpp"
#include "race/EffectLifetime.hpp"
#include "race/EnemyAI.hpp"
#include "race/FailReason.hpp"
#include "race/FinishingLine.hpp"
#include "race/FlyBalloon.hpp"
#include "race/GamePlay.hpp"
#include "race/GhostRunner.hpp"
#include "race/Holder.hpp"
#include "race/LandBalloonPlayer.hpp"
#include "race/LevelManager.hpp"
#include "race/ObjectRotator.hpp"
#include "race/OnEnableDisable.hpp"
#include "race/Pendulum.hpp"
#include "race/PlayerController.hpp"
#include "race/PlayerMove.hpp"
#include "race/PowerUp.hpp"
#include "race/RayCastChanger.hpp"
#include "race/RunRecorder.hpp"
#include "race/ShowHideObjects.hpp"
#include "race/StopPoint.hpp"
#include "race/TestingCam.hpp"
#include "race/UIManager.hpp"

#include "race/ChallengeButton.hpp"

namespace ts {

// A component class added to the race needs its own line here before scene files can name it.
// Changing a string cuts off the scene files that still use the old name, even when the class
// itself is unchanged.
void registerRaceTypes() {
    registerEnum<GameplayType>("GameplayType", {{"normal", 0}, {"powerUp", 1}});
    // A nested enum is registered under a dotted name, written out in full.
    registerEnum<LevelManager::LevelsTypes>("LevelManager.LevelsTypes", {{"water", 0}, {"jungle", 1}, {"desert", 2}, {"rock", 3}});
    registerComponent<GamePlay>("GamePlay");
    registerComponent<PlayerMove>("PlayerMove");
    registerComponent<PlayerController>("PlayerController");
    registerComponent<LevelManager>("LevelManager");
    registerComponent<FinishingLine>("FinishingLine");
    registerComponent<CheckPointSave>("CheckPointSave");
    registerComponent<EffectLifetime>("EffectLifetime");
    registerComponent<Pendulum>("Pendulum");
    registerComponent<ObjectRotator>("ObjectRotator");
    // The numbers repeat the values in PowerUpType.hpp, so a new or renumbered enumerator must be
    // changed in both places.
    registerEnum<PowerUpType>("PowerUpType", {{"flying", 0}, {"fastFlying", 1}, {"speedFast", 2}});
    registerComponent<EnemyAI>("EnemyAI");
    registerComponent<StopPoint>("StopPoint");
    registerComponent<Holder>("Holder");
    registerComponent<RayCastChanger>("RayCastChanger");
    registerComponent<ShowHideObjects>("ShowHideObjects");
    registerComponent<PowerUp>("PowerUp");
    registerComponent<LandBalloonPlayer>("LandBalloonPlayer");
    registerComponent<FlyBalloon>("FlyBalloon");
    registerComponent<CameraSwitch>("CameraSwitch");
    registerComponent<TestingCam>("TestingCam");
    registerComponent<UIManager>("UIManager");
    registerComponent<AnimationController>("AnimationController");
    registerComponent<OnEnableDisable>("OnEnableDisable");
    registerComponent<FailReason>("FailReason");
    registerComponent<GhostRunner>("GhostRunner");
    registerComponent<ChallengeButton>("ChallengeButton");
    registerComponent<RunRecorder>("RunRecorder");
}

} // namespace ts

#include "race/RaceTypes.hpp"

#include "engine/scene/Schema.hpp"
#include "race/CheckPointSave.hpp"
#include "race/EffectLifetime.hpp"
#include "race/FinishingLine.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"
#include "race/ObjectRotator.hpp"
#include "race/Pendulum.hpp"
#include "race/PlayerController.hpp"
#include "race/PlayerMove.hpp"

namespace ts {

void registerRaceTypes() {
    registerEnum<GameplayType>("GameplayType", {{"normal", 0}, {"powerUp", 1}});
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
}

} // namespace ts

/*
 * Ties the four timed-mode components to the type names used in scene files, so it has to run
 * before a scene naming one is built.
 */
#include "dialogs/DialogTypes.hpp"

#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimedRunner.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void registerDialogTypes() {
    registerComponent<TimerScript>("TimerScript");
    registerComponent<TimedRunner>("TimedRunner");
    registerComponent<LevelModel_Handler>("LevelModel_Handler");
    registerComponent<GameplayScript_Handler>("GameplayScript_Handler");
}

} // namespace ts

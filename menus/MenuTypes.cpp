/*
 * Binds the menu component classes to the text names they are registered under, in one function
 * that keeps no state of its own.
 */
#include "menus/MenuTypes.hpp"

#include "engine/scene/Schema.hpp"
#include "menus/ChallengeOffer.hpp"
#include "menus/DailyRewardPanel.hpp"
#include "menus/GhostsSwitch.hpp"
#include "menus/MainMenuScriptHandler.hpp"
#include "menus/MenuScript.hpp"
#include "menus/SelectionStoreHandler.hpp"
#include "menus/Splash.hpp"

namespace ts {

void registerMenuTypes() {
    // The quoted name is independent of the class name, so renaming a class leaves its registered
    // name unchanged.
    registerComponent<Splash>("Splash");
    registerComponent<MainMenuScriptHandler>("MainMenuScriptHandler");
    registerComponent<SelectionStoreHandler>("SelectionStoreHandler");
    registerComponent<DailyRewardPanel>("DailyRewardPanel");
    registerComponent<MenuScript>("MenuScript");
    registerComponent<GhostsSwitch>("GhostsSwitch");
    registerComponent<ChallengeOffer>("ChallengeOffer");
}

} // namespace ts

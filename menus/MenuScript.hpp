// MenuScript: the menu of the timed mode, a scene of its own. A main panel with the player's
// name and one character of a row (with its ring), a sliding shop panel with a character tab
// and a power-up tab, a level panel, and a loading screen while the scene "Demo" loads.
//
// Keys: "currentPlayer" (the character shown, read on the first frame), "PlayerName" (the
// name field, on Play) and "CurrentLevel" (the level, on SetLevel) are this menu's own. The
// timed race reads "SelectedLevel" and "currentSelectedPlayer" like the race does, so SetLevel
// writes those two as well, just before "Demo" loads: the main menu writes both again before
// each of its races (its level buttons and its store's select), so its race keeps its own.
//
// Every button vibrates 90 ms except Loading and the two tabs. The back button and the phone's
// back key (Escape) end typing, close the shop, leave the level panel, or go to the main menu.
#pragma once

#include "core/TextLimits.hpp"
#include "engine/core/Component.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/motion/Animator.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Validation;
template <class T> class Schema;

class MenuScript : public Component {
public:
    Ref<SceneObject> mainPanel;
    Ref<SceneObject> levelPanel;
    Ref<SceneObject> loadingScreen;
    Ref<SceneObject> player;  // no operation uses it
    Ref<SceneObject> shopPanel;
    Ref<SceneObject> characterPanel;
    Ref<SceneObject> powerUpPanel;
    std::vector<Ref<SceneObject>> totalCharacter;
    std::vector<Ref<SceneObject>> totalRings;  // ring i - 1 belongs to character i
    Ref<Animator> shopAnimator;
    Ref<Image> loadingBarFront;  // follows the load of "Demo"
    Ref<TextLabel> nameText;
    int playerIndex = 0;
    // The field the name is typed into (its text is what nameText shows).
    Ref<TextField> nameField;

    static constexpr int kVibrateMs = 90;
    static constexpr float kShopCloseSeconds = 1.f;
    static constexpr int kMaxNameCharacters = TextLimits::kPlayerNameCharacters;
    static constexpr const char* kTimedScene = "Demo";
    static constexpr const char* kMainMenuScene = "MenuScene";

    static void describe(Schema<MenuScript>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;
    void onFrame() override;

    void PlayButton();
    void SetLevel(int index);
    void Loading();
    void ShopOpen();
    void ShopClose();
    void ShowCharacterPanel();
    void ShowPowerUpPanel();
    void ChangeCharacter(int index);
    void PrivacyPolicy();
    // One screen back: typing ends, the shop closes, the level panel gives way to the main
    // panel, the main panel to the main menu. Nothing while "Demo" loads.
    void BackButton();

    // A name as it may be shown and saved: letters (Latin, with accents), digits, spaces and
    // - _ . ' kept, anything else dropped (control bytes, broken UTF-8, symbols), cut to
    // kMaxNameCharacters characters. Reads no further than it keeps.
    static std::string cleanName(std::string_view text);

    bool loading() const { return loading_; }

private:
    Sequence ShopeCloseAfterSeconds();
    Sequence followLoad();
    void showCharacter(int index);
    void vibrate();

    bool closing_ = false;
    bool loading_ = false;
};

} // namespace ts

// SelectionStoreHandler: the store of the character selection view. One character shows at a
// time; the arrows browse the row, a character not owned shows its price and a buy button, an
// owned one a select button. Buying pays from the coin wallet and marks the character owned
// for good ("UnlockedPlayer" + index = 1); selecting records it and loads the race in the
// background behind the main menu's loading image. Character 0 is always owned. It opens at the
// saved "currentSelectedPlayer" when that runner is owned, else at runner 0.
//
// Its object must stay active while the race loads (not under the view it hides), so that
// LoadScene runs to the end. While it runs, the store takes no more presses. Buying an owned
// character charges nothing, selecting needs ownership, and the arrows stay within the row.
//
// The Buy button (its pictures and text) is drawn dimmed, tinted by kCannotAfford, while the
// balance is under the price of the runner on show, and in its own colours once it covers it.
// It stays tappable: a tap on the dimmed one opens the not-enough-coins panel, which says how
// to earn them.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"

#include <utility>
#include <vector>

namespace ts {

class Validation;
template <class T> class Schema;

class SelectionStoreHandler : public Component {
public:
    std::vector<Ref<SceneObject>> objectSelected;
    int currentSelected = 0;
    Ref<SceneObject> cameraLookingAtPlayer;  // nothing uses it
    Ref<SceneObject> leftButton;
    Ref<SceneObject> rightButton;
    Ref<SceneObject> selectPlayer;
    Ref<SceneObject> buyPlayer;
    Ref<SceneObject> costOfPlayer;
    Ref<SceneObject> notEnoughCoins;
    Ref<TextLabel> costOfPlayerText;

    // Multiplies the Buy button's colours while the balance is short: darker, a little see-through.
    static constexpr Color kCannotAfford{0.45f, 0.45f, 0.45f, 0.7f};

    static void describe(Schema<SelectionStoreHandler>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;

    void leftRightState(bool temp);
    void buyProduct();
    void OkButton();
    // The not-enough-coins panel's video: closes the panel, back to the store as it was, and
    // asks for the rewarded video the main menu pays for ("Free coins" does the same).
    void WatchVideo();
    void selectedPlayer();
    // Records the character on display for the race, as selectedPlayer does, without loading
    // it: the way to the level selection. Only an owned character.
    void recordPlayer();

    bool owned(int index) const;
    // The runner a race of the main menu takes: the one on show when owned, else 0.
    int raceRunner() const;
    bool loading() const { return loading_; }
    bool notEnoughCoinsShown() const;
    // Dims the Buy button or gives it its own colour, by the balance against the runner on show.
    // Called whenever the runner or the balance changes (the main menu's updateCoins).
    void showAffordable();
    bool buyDimmed() const { return dimmed_; }

private:
    void delayedLeftRightState();
    void checkUnlockedState();
    Sequence LoadScene();

    int temp = 0;  // the balance left after the last purchase
    bool loading_ = false;
    bool dimmed_ = false;
    // The Buy button's pictures and texts with their own colours, kept while they are dimmed.
    std::vector<std::pair<Ref<Image>, Color>> buyImages_;
    std::vector<std::pair<Ref<TextLabel>, Color>> buyTexts_;
};

} // namespace ts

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
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/TextLabel.hpp"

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

private:
    void delayedLeftRightState();
    void checkUnlockedState();
    Sequence LoadScene();

    int temp = 0;  // the balance left after the last purchase
    bool loading_ = false;
};

} // namespace ts

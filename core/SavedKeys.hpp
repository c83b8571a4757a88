// SavedKeys: every key the game reads or writes in the saved store, in one place. Keys are
// case-sensitive; each reader passes the default written beside it.
#pragma once

#include <cstddef>
#include <string>

namespace ts {

class World;

class SavedKeys {
public:
    static constexpr const char* currentSelectedPlayer = "currentSelectedPlayer";  // int, 0
    static constexpr const char* SelectedLevel = "SelectedLevel";                  // int, 0
    static constexpr const char* TotalLevelsUnlocked = "TotalLevelsUnlocked";      // int, 0: highest unlocked index
    static constexpr const char* TotalCoinsEarned = "TotalCoinsEarned";            // int, 0: the coin balance
    static constexpr const char* FirstTimeComing = "FirstTimeComing_1";            // int, 0: 1 once the grant was made
    static constexpr const char* Consent = "Consent";                              // int, 0
    static constexpr const char* ComingFromGP = "ComingFromGP";                    // int, 0
    static constexpr const char* MyReward = "MY_REWARD_KEY";                       // int, 0
    static constexpr const char* currentPlayer = "currentPlayer";                  // int, 0
    static constexpr const char* CurrentLevel = "CurrentLevel";                    // int
    static constexpr const char* PlayerName = "PlayerName";                        // string
    static constexpr const char* Vol = "Vol";                                      // float, 1.0
    static constexpr const char* SFXVol = "SFXVol";                                // float, 1.0
    static constexpr const char* Ghosts = "Ghosts";                                // int, 1: 0 races with no ghost

    // "UnlockedPlayer" + the character index in decimal, no leading zeros: 1 when owned.
    static std::string unlockedPlayer(int characterIndex) { return "UnlockedPlayer" + std::to_string(characterIndex); }

    // What the player is told, once a run, when progress did not reach the saved store.
    static constexpr const char* notSavedNotice = "progress cannot be saved";
    // Writes `key` and, when the store could not save it, tells the player (once a run). The
    // store keeps the value for the run either way, so the game plays on with it. False when
    // it was not saved.
    static bool writeInt(World& world, const char* key, int value);

    // "TotalLevelsUnlocked" as the index of the highest open level among `levelCount`. Below 0
    // (a damaged or edited save) would lock level 1 for good and no win would repair it: it
    // falls back to 0 with a warning, and 0 is saved so every reader agrees. Past the last
    // level it reads as the last and is kept: the race and the timed mode share the key and
    // have their own numbers of levels.
    static int readUnlockedLevel(World& world, std::size_t levelCount);
};

} // namespace ts

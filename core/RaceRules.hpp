// RaceRules: the rules both race modes keep alike, the race (GamePlay) and the timed mode
// (GameplayScript_Handler). Each controller holds one for the level it runs and calls it from
// its own operations, which keep their panels, log lines and order around these steps:
//
// 1. The first result stands: once a level has ended (won or lost), no later report is taken,
//    so there is no second reward, unlock or end dialog.
// 2. A win unlocks, then pays, once a level and never after a loss: the next level opens only
//    when the saved "SelectedLevel" is the highest open one and not the last; the wallet pays
//    the reward of the level raced. The unlock, the reward and the level's best run (a faster
//    win's record) are saved in one store transaction. A practice race (a locked level asked
//    for from outside) pays, opens and keeps nothing.
// 3. Next moves "SelectedLevel" on by one while a following level exists (in the race, only to
//    an open one); otherwise the caller goes home. The caller loads the scene.
// 4. A pause sets the game's time scale to 0.01 (not 0: timed sequences and movement crawl
//    rather than stop), and in the race silences the game; resume and leaving the level give
//    back time scale 1 and the player's own sound setting.
//
// The store and the wallet are reached as the components reach them: through the world and the
// wallet's registered instance. Main thread only.
#pragma once

#include <cstddef>

namespace ts {

class World;
struct RunRecord;

class RaceRules {
public:
    // What sets one mode apart.
    struct Terms {
        // Next goes on only to a level already open (the race); the timed menu opens any level.
        bool nextOnlyToOpen = true;
        // The pause silences the game until resumed or left (the race); the timed mode's pause
        // leaves the sound as it is.
        bool pauseMutes = true;
    };

    // What a win changed.
    struct Payout {
        int unlocked = -1;     // the new "TotalLevelsUnlocked", or -1 when nothing opened
        bool paid = false;     // the reward went into the wallet
        bool wallet = false;   // a wallet exists: `balance` is its balance afterwards
        int balance = 0;
        bool newBest = false;  // `run` was kept as the level's best run
    };

    static constexpr float kPausedTimeScale = 0.01f;

    explicit RaceRules(Terms terms) : terms_(terms) {}

    // A new level begins: no result, nothing paid. `practice`: a locked level raced on request.
    void begin(bool practice);
    bool practice() const { return practice_; }

    // Takes the level's result when it is the first (true); a later one changes nothing (false).
    bool takeResult(bool won);
    bool ended() const { return result_ != Result::none; }

    // The win's unlock, then its reward of `level` among `levelCount` levels. Once a level;
    // nothing after a lost result or in a practice race. The wallet's balance is reported
    // whenever a wallet exists, paid or not.
    // `run`, the race as recorded, is kept as the level's best run when it is a win faster than
    // the saved one. Unlock, reward and best run are one store transaction: all land or none
    // does. When it cannot commit, the player is told "progress cannot be saved" and the
    // payout reports nothing changed (the level is not paid again).
    Payout payWin(World& world, std::size_t levelCount, int level, const RunRecord* run = nullptr);

    // Saves the following level as "SelectedLevel" when there is one to go on to (true); false
    // when the caller goes home instead, "SelectedLevel" left as it is.
    bool toNextLevel(World& world, std::size_t levelCount) const;

    // The highest open level among `levelCount`.
    static int highestOpen(World& world, std::size_t levelCount);

    // The pause's time scale (and silence, when the mode's pause mutes).
    void pause(World& world) const;
    // Time scale 1 and, when the mode's pause mutes, the player's own sound setting.
    void resume(World& world) const;
    // When a pause silenced the game (time still below 1), the player's own sound back; else
    // nothing. The mixer outlives the scene, so nothing else would unmute the next one.
    void unmute(World& world) const;
    // Leaving the level (next, home, restart): a pause ends too, time back to 1.
    void leave(World& world) const;

private:
    enum class Result { none, won, lost };
    Terms terms_;
    Result result_ = Result::none;
    bool paid_ = false;
    bool practice_ = false;
};

} // namespace ts

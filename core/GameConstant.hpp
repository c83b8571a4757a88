// GameConstant: the race state the race components share, kept for the whole life of the
// world and never saved. Each world starts with the values below (they live in the world, see
// WorldLocal); nothing resets the class as a whole (the race controller resets the two
// checkpoints at each race set-up).
#pragma once

#include "engine/core/WorldLocal.hpp"

namespace ts {

class GameConstant {
public:
    static inline WorldLocal<int> playerCheckPoint{0};  // player's waypoint at its last checkpoint
    static inline WorldLocal<int> aiCheckPoint{0};      // the same for the AI racer
    static inline WorldLocal<int> hurdleType{1};        // nothing reads or changes it
    static inline WorldLocal<int> holderValue{0};       // 1 while a hurdle stays inside a holder zone
    static inline WorldLocal<int> playerIndex{1};       // index of the player's character
    static inline WorldLocal<int> playerWinValue{1};    // 1 the player won, 2 the AI racer won or the player failed
};

} // namespace ts

// GameConstant: the race state the race components share, kept for the whole process and never
// saved. The values below take effect when the process starts; nothing resets the class as a
// whole (the race controller resets the two checkpoints at each race set-up).
#pragma once

namespace ts {

class GameConstant {
public:
    static inline int playerCheckPoint = 0;  // player's waypoint at its last checkpoint
    static inline int aiCheckPoint = 0;      // the same for the AI racer
    static inline int hurdleType = 1;        // nothing reads or changes it
    static inline int holderValue = 0;       // 1 while a hurdle stays inside a holder zone
    static inline int playerIndex = 1;       // index of the player's character
    static inline int playerWinValue = 1;    // 1 the player won, 2 the AI racer won or the player failed

    // Back to the values of a new process (tests only).
    static void resetForTests();
};

} // namespace ts

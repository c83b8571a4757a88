/*
 * Puts the shared race state back to its in-class starting values.
 */
#include "core/GameConstant.hpp"

namespace ts {

void GameConstant::resetForTests() {
    playerCheckPoint = 0;
    aiCheckPoint = 0;
    hurdleType = 1;
    holderValue = 0;
    playerIndex = 1;
    playerWinValue = 1;
}

} // namespace ts

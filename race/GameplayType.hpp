// GameplayType: who drives the player's character. normal: it runs while the screen is
// touched; powerUp: a pickup drives it and it keeps moving without input.
#pragma once

namespace ts {

enum class GameplayType { normal = 0, powerUp = 1 };

} // namespace ts

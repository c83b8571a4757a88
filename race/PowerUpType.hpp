// PowerUpType: what a pickup gives the player's racer. flying: a glider flight along the
// pickup's flight path; fastFlying: a jetpack flight along it at speed 30; speedFast: a shield
// and a speed boost to 30 on the running path.
#pragma once

namespace ts {

enum class PowerUpType { flying = 0, fastFlying = 1, speedFast = 2 };

} // namespace ts

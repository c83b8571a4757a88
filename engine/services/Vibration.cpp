/*
 * Drops durations of zero or less, records the rest, then calls any backend.
 */
#include "engine/services/Vibration.hpp"

namespace ts {

void Vibration::vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    requests_.push_back(milliseconds);
    if (backend_) backend_(milliseconds);
}

} // namespace ts

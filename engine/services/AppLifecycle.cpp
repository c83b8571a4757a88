/*
 * Records background changes and counts entries; a repeated report returns false, uncounted.
 */
#include "engine/services/AppLifecycle.hpp"

namespace ts {

bool AppLifecycle::set(bool inBackground) {
    if (inBackground == inBackground_) return false;
    inBackground_ = inBackground;
    if (inBackground) ++timesInBackground_;
    return true;
}

} // namespace ts

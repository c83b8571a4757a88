/*
 * Subscribes to its sources while enabled, and answers a raise by making its own calls.
 */
#include "engine/scene/EnableListener.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void EnableListener::describe(Schema<EnableListener>& s) {
    s.field("sources", &EnableListener::sources).field("whenEnabled", &EnableListener::whenEnabled);
}

void EnableListener::onEnable() {
    for (const auto& source : sources)
        if (EnableEvents* e = source.get()) e->enabled.subscribe(Event::Handler::of(*this, &EnableListener::heard));
}

// Builds the same handler as onEnable, from this object and heard(); sources that give null are
// skipped.
void EnableListener::onDisable() {
    for (const auto& source : sources)
        if (EnableEvents* e = source.get()) e->enabled.unsubscribe(Event::Handler::of(*this, &EnableListener::heard));
}

void EnableListener::heard() { invokeAll(whenEnabled); }

} // namespace ts

// EnableEvents: bound calls made when its object becomes active (and when it stops being
// active), for scene wiring: a panel showing starts a cut scene, a level starting sets a
// walk going. The calls run inside onEnable / onDisable, in list order, after `enabled` is
// raised for the EnableListeners that hear this object.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/scene/BoundCall.hpp"

namespace ts {

template <class T> class Schema;

class EnableEvents : public Component {
public:
    BoundCallList whenEnabled;
    BoundCallList whenDisabled;
    Event enabled;

    static void describe(Schema<EnableEvents>& s);
    void onEnable() override {
        enabled.raise();
        invokeAll(whenEnabled);
    }
    void onDisable() override { invokeAll(whenDisabled); }
};

} // namespace ts

// EnableListener: bound calls made when other objects become active, heard through their
// EnableEvents while this component runs. It is how a part of a scene that is built when it
// first shows (a race level) answers objects outside it, which cannot name what is inside: the
// level's take-off balloon shows with the race's end panels. The calls run inside that
// EnableEvents' onEnable, before its own calls.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/BoundCall.hpp"
#include "engine/scene/EnableEvents.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class EnableListener : public Component {
public:
    std::vector<Ref<EnableEvents>> sources;
    BoundCallList whenEnabled;

    static void describe(Schema<EnableListener>& s);
    void onEnable() override;
    void onDisable() override;

private:
    void heard();
};

} // namespace ts

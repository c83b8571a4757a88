// BoundCall: an operation of a component, named in data (a button's click, a scene event).
//
// In a scene file: {"target": "@Canvas/Pause", "component": "GamePlay", "op": "pause"} with an
// optional "arg" of the operation's type. The loader checks that the target has such a
// component and that the operation exists with that argument type.
#pragma once

#include "engine/core/Handle.hpp"

#include <string>
#include <vector>

namespace ts {

class SceneObject;

enum class ArgKind { None, Int, Float, Bool };

struct CallArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0.f;
    bool b = false;
};

struct BoundCall {
    Ref<SceneObject> target;
    std::string component;
    std::string op;
    CallArg arg;

    // Runs the operation on the target's first component of that type. A target that is gone,
    // or has no such component any more, is logged and skipped.
    void invoke() const;
};

using BoundCallList = std::vector<BoundCall>;

// Runs each call in order, on a copy (a call may change the list's owner).
void invokeAll(const BoundCallList& calls);

} // namespace ts

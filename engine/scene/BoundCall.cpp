/*
 * Looks up target, component and operation by name on every call, so nothing found earlier is
 * reused after the scene changes.
 */
#include "engine/scene/BoundCall.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void BoundCall::invoke() const {
    SceneObject* o = target.get();
    if (!o) {
        Log::warningf("bound call ", component, ".", op, ": its target is gone");
        return;
    }
    Component* c = o->getComponent(component);
    // A component without type info also gives null here and ends in the same warning.
    const OpInfo* info = c && c->typeInfo() ? c->typeInfo()->op(op, arg.kind) : nullptr;
    if (!info) {
        Log::warningf("bound call ", component, ".", op, ": ", o->path(), " has no such component or operation");
        return;
    }
    info->invoke(*c, arg);
}

void invokeAll(const BoundCallList& calls) {
    // Calls added or removed while this loop runs take effect only at the next invokeAll.
    const BoundCallList copy = calls;
    for (const BoundCall& call : copy) call.invoke();
}

} // namespace ts

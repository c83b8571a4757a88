// Cloner: deep copies of object trees, for templates and copies of live objects.
//
// The copy gets the same names, tags, active flags, local transforms, components (with their
// enabled flags) and schema fields. References that point inside the original point to the
// matching object or component of the copy; references outside it stay as they were. Only
// registered component types can be copied; others are left out with a log line. Runtime
// state that is not a schema field is not copied. The result is detached: SceneTree::attach (or
// World::instantiate, which does both) makes it live.
#pragma once

#include <memory>

namespace ts {

class SceneObject;
class SceneTree;

class Cloner {
public:
    static std::unique_ptr<SceneObject> clone(const SceneObject& original, SceneTree& tree);
};

} // namespace ts

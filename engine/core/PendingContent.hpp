// PendingContent: the components and children of an object that are made only when they are
// first needed. A large scene keeps parts that may never show (the race's levels, of which one
// is raced) as objects without content; each part is built the first time its object becomes
// active in the live tree, before any of its hooks run, so it starts exactly as if it had been
// built with the scene.
#pragma once

namespace ts {

class SceneObject;

class PendingContent {
public:
    virtual ~PendingContent() = default;
    // Adds the components and children to `object`, which is not active in the hierarchy yet.
    // A content that cannot be built reports why (the log) and adds nothing.
    virtual void build(SceneObject& object) = 0;
};

} // namespace ts

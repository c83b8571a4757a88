#include "engine/scene/Cloner.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {
namespace {

struct Pair {
    const Component* from;
    Component* to;
};

std::unique_ptr<SceneObject> copyTree(const SceneObject& src, SceneTree& tree, CopyMap& map, std::vector<Pair>& pairs) {
    // A copy is whole: content still to be built is built in the original first (which stays
    // as active as it was), so both hold the same.
    if (src.hasPendingContent()) const_cast<SceneObject&>(src).buildPendingContent();
    auto dst = tree.makeDetached(src.name());
    dst->setTag(src.tag());
    dst->setActive(src.activeSelf());
    dst->transform().setLocalPosition(src.transform().localPosition());
    dst->transform().setLocalRotation(src.transform().localRotation());
    dst->transform().setLocalScale(src.transform().localScale());
    map.objects[&src] = dst.get();
    for (const auto& c : src.components()) {
        if (c->markedForDestroy()) continue;
        const TypeInfo* type = c->typeInfo();
        if (!type) {
            Log::warningf("copy of ", src.path(), ": an unregistered component is left out");
            continue;
        }
        Component& copy = type->addTo(*dst);
        copy.setEnabled(c->enabled());
        map.components[c.get()] = &copy;
        pairs.push_back({c.get(), &copy});
    }
    for (std::size_t i = 0; i < src.childCount(); ++i) {
        const SceneObject& ch = *src.child(i);
        if (ch.markedForDestroy()) continue;
        dst->adoptChild(copyTree(ch, tree, map, pairs));
    }
    return dst;
}

} // namespace

std::unique_ptr<SceneObject> Cloner::clone(const SceneObject& original, SceneTree& tree) {
    CopyMap map;
    std::vector<Pair> pairs;
    auto root = copyTree(original, tree, map, pairs);
    // Fields after the whole tree exists, so references can be re-pointed.
    for (const Pair& p : pairs)
        for (const FieldInfo& f : p.from->typeInfo()->fields) f.copy(*p.from, *p.to, map);
    return root;
}

} // namespace ts

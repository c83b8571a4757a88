// SceneObject: a named node of the scene tree with a transform and components.
//
// Objects are owned by their parent, roots by the world. An object is "live" once it belongs to
// the world's tree; objects built by the scene loader stay detached (no hooks run) until the
// whole tree is bound, then the world attaches it. Destruction is deferred to the end of the
// frame (World::destroy); until then the object still reads as set, but its components get no
// more hooks but onDisable and onDestroy. Dying is a property of the tree: whatever is created,
// copied, attached or moved under a dying object dies with it (after its creation hooks), and an
// object moved out of a dying tree before step 8 lives on, unless it was destroyed itself.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/PendingContent.hpp"
#include "engine/core/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class SceneTree;
class World;

class SceneObject : public Tracked {
public:
    SceneObject(SceneTree& tree, std::string name);
    ~SceneObject() override;

    // The tree it belongs to; world() is the whole world, for engine/runtime and above (see
    // SceneTree.hpp).
    SceneTree& tree() const { return *tree_; }
    World& world() const;
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its parents.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Delivers onEnable / onDisable to every component whose running state changes, parents
    // before children, at once. Deactivation ends the sequences of the object's components.
    void setActive(bool active);
    bool live() const { return live_; }
    bool markedForDestroy() const { return destroying_; }

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    // Child by name or by a relative path "A/B", active or not; null when absent.
    SceneObject* findChild(std::string_view path) const;
    // Moves the object under `parent` (null: a root of the world). With keepWorldPose the world
    // position, rotation and scale stay as they were.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    // For builders: takes a detached tree as the last child. When this object is live the tree
    // becomes live with it and gets its creation hooks (World::attach does the same).
    SceneObject& adoptChild(std::unique_ptr<SceneObject> child);
    // Slash-separated names from the root, for messages and scripts.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attachComponent(std::move(c), nullptr, Component::hookMaskOf<T>());
        return ref;
    }
    // For the loader and copies: the type's schema and hook mask come from its TypeInfo.
    Component& attachComponent(std::unique_ptr<Component> component, const TypeInfo* type, std::uint32_t hooks,
                               std::string_view typeName = {});

    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth-first; inactive ones only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (const auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    // By registered type name ("GamePlay"); null when absent.
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Content made later (see PendingContent): built the first time this object becomes
    // active in the hierarchy of the live tree, or copied, or when asked for below.
    void setPendingContent(std::unique_ptr<PendingContent> content);
    bool hasPendingContent() const { return pendingContent_ != nullptr; }
    PendingContent* pendingContent() const { return pendingContent_.get(); }
    // Builds it now, without activating anything: for tools and tests that look inside a part
    // that has not shown. Nothing when there is none.
    void buildPendingContent();

private:
    friend class SceneTree;
    friend class World;
    friend class Component;
    friend class SceneManager;

    void refreshHierarchy(bool parentActive);
    // Dying follows the tree: an object dies when it or one of its parents was destroyed, a
    // component when it or its object dies. Called wherever the tree changes.
    void refreshDying(bool parentDying);
    void syncComponents();
    void collectSubtree(std::vector<SceneObject*>& out);
    void makeLive();
    // Before this object (with a parent active or not, as given) becomes active in the
    // hierarchy: the pending content of it and of every object below that becomes active too.
    void buildBeforeActivation(bool parentActive);

    SceneTree* tree_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<PendingContent> pendingContent_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;
    bool destroying_ = false;  // dying: this object or a parent was destroyed
    bool destroyed_ = false;   // destroyed itself (or its teardown began): stays dying wherever it moves
    bool keep_ = false;  // roots only: survives scene loads
};

} // namespace ts

#include "engine/core/SceneObject.hpp"

#include "engine/core/SceneTree.hpp"

namespace ts {

SceneObject::SceneObject(SceneTree& tree, std::string name) : tree_(&tree), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
    if (pendingContent_) --tree_->pendingContents_;
    // Children first, then components: a component's destructor may still look at its object.
    children_.clear();
    components_.clear();
}

void SceneObject::setPendingContent(std::unique_ptr<PendingContent> content) {
    if (pendingContent_) --tree_->pendingContents_;
    pendingContent_ = std::move(content);
    if (pendingContent_) ++tree_->pendingContents_;
}

void SceneObject::buildPendingContent() {
    if (!pendingContent_) return;
    // Taken first: whatever the build does, it runs once.
    std::unique_ptr<PendingContent> content = std::move(pendingContent_);
    --tree_->pendingContents_;
    content->build(*this);
}

void SceneObject::buildBeforeActivation(bool parentActive) {
    if (tree_->pendingContents_ == 0 || !parentActive || !activeSelf_ || destroying_) return;
    buildPendingContent();
    // By index: the build adds children.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->buildBeforeActivation(true);
}

void SceneObject::refreshHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& ch : children_) ch->refreshHierarchy(activeInHierarchy_);
}

void SceneObject::refreshDying(bool parentDying) {
    destroying_ = destroyed_ || parentDying;
    for (auto& c : components_) c->destroying_ = c->destroyed_ || destroying_;
    for (auto& ch : children_) ch->refreshDying(destroying_);
}

void SceneObject::collectSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (auto& ch : children_) ch->collectSubtree(out);
}

void SceneObject::syncComponents() {
    if (!live_) return;
    // A hook may add or remove objects and components: walk a snapshot, check each again.
    std::vector<SceneObject*> subtree;
    collectSubtree(subtree);
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : subtree)
        for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (Component* p = c.get()) p->syncRunning();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (active && live_) buildBeforeActivation(parent_ ? parent_->activeInHierarchy_ : true);
    refreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    syncComponents();
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& ch : at->children_)
            if (!ch->destroying_ && ch->name_ == name) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();

    std::unique_ptr<SceneObject> self;
    auto& from = parent_ ? parent_->children_ : tree_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;  // a detached root that nobody owns here
    parent_ = parent;
    auto& to = parent ? parent->children_ : tree_->roots_;
    to.push_back(std::move(self));
    if (live_) buildBeforeActivation(parent ? parent->activeInHierarchy_ : true);
    // The world pose changes with the parent even when the local one is kept.
    transform_.invalidateWorld();
    tree_->noteTransformChanged();
    if (keepWorldPose) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        glm::vec3 parentScale = parent ? parent->transform_.lossyScale() : glm::vec3(1.f);
        transform_.setLocalScale(scale / parentScale);
    }
    refreshHierarchy(parent ? parent->activeInHierarchy_ : true);
    // Out of a dying tree: lives on, unless destroyed itself. Into one: dies with it, and like
    // a destroyed object hears onDisable and onDestroy at step 8, nothing before.
    const bool intoDying = parent && parent->destroying_;
    if (!intoDying) refreshDying(false);
    syncComponents();
    if (intoDying) {
        refreshDying(true);
        tree_->queueDying(*this);
    }
}

SceneObject& SceneObject::adoptChild(std::unique_ptr<SceneObject> child) {
    SceneObject& c = *child;
    c.parent_ = this;
    children_.push_back(std::move(child));
    c.transform_.invalidateWorld();
    if (live_) c.buildBeforeActivation(activeInHierarchy_);
    c.refreshHierarchy(activeInHierarchy_);
    if (live_) {
        c.makeLive();
        c.syncComponents();
    }
    // Made or copied under a dying object: it has had its creation hooks, and dies with it.
    if (destroying_ || c.destroying_) c.refreshDying(destroying_);
    if (destroying_) tree_->queueDying(c);
    return c;
}

void SceneObject::makeLive() {
    live_ = true;
    for (auto& comp : components_) tree_->listComponent(*comp);
    for (auto& ch : children_) ch->makeLive();
}

Component& SceneObject::attachComponent(std::unique_ptr<Component> component, const TypeInfo* type, std::uint32_t hooks,
                                          std::string_view typeName) {
    Component& c = *component;
    c.object_ = this;
    c.type_ = type;
    c.typeName_ = typeName;
    c.hooks_ = hooks;
    components_.push_back(std::move(component));
    if (live_) {
        tree_->listComponent(c);
        c.syncRunning();
    }
    if (destroying_) {
        c.destroying_ = true;  // added to a dying object: goes with it
        tree_->queueDying(c);
    }
    return c;
}

Component* SceneObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroying_ && c->type_ && c->typeName_ == typeName) return c.get();
    return nullptr;
}

} // namespace ts

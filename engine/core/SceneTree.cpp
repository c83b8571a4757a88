#include "engine/core/SceneTree.hpp"

#include <algorithm>
#include <cstdlib>

namespace ts {

namespace {

// The trees alive on this thread, in the order they were made.
thread_local std::vector<SceneTree*> liveTrees;

} // namespace

SceneTree::SceneTree() {
    liveTrees.push_back(this);
    current_ = this;
}

SceneTree::~SceneTree() {
    std::erase(liveTrees, this);
    if (current_ == this) current_ = liveTrees.empty() ? nullptr : liveTrees.back();
}

void SceneTree::missingService(const char* type) {
    Log::errorf("the world lent no service of type ", type);
    std::abort();
}

// ---- Objects ----

SceneObject& SceneTree::createObject(std::string name, SceneObject* parent) { return attach(makeDetached(std::move(name)), parent); }

std::unique_ptr<SceneObject> SceneTree::makeDetached(std::string name) { return std::make_unique<SceneObject>(*this, std::move(name)); }

SceneObject& SceneTree::attach(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
    if (parent) return parent->adoptChild(std::move(tree));
    SceneObject& root = *tree;
    root.parent_ = nullptr;
    roots_.push_back(std::move(tree));
    root.transform_.invalidateWorld();
    root.buildBeforeActivation(true);
    root.refreshHierarchy(true);
    root.makeLive();
    root.syncComponents();
    return root;
}

void SceneTree::listComponent(Component& c) {
    if (c.listed_) return;
    c.listed_ = true;
    if (c.hooks_ & hook::Frame) frameHooks_.push_back(&c);
    if (c.hooks_ & hook::AfterFrame) afterFrameHooks_.push_back(&c);
    if (c.hooks_ & hook::PhysicsStep) physicsHooks_.push_back(&c);
}

void SceneTree::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    object.refreshDying(true);
    destroyObjects_.emplace_back(&object);
}

void SceneTree::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    component.destroying_ = true;
    destroyComponents_.emplace_back(&component);
}

void SceneTree::queueDying(SceneObject& object) { destroyObjects_.emplace_back(&object); }

void SceneTree::queueDying(Component& component) { destroyComponents_.emplace_back(&component); }

void SceneTree::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keep_ = true;
}

namespace {

SceneObject* findByName(SceneObject& o, std::string_view name) {
    if (o.markedForDestroy() || !o.activeInHierarchy()) return nullptr;
    if (o.name() == name) return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* hit = findByName(*o.child(i), name)) return hit;
    return nullptr;
}

void collectTagged(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (o.markedForDestroy() || !o.activeInHierarchy()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectTagged(*o.child(i), tag, out);
}

} // namespace

SceneObject* SceneTree::find(std::string_view nameOrPath) const {
    std::size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& r : roots_)
            if (SceneObject* hit = findByName(*r, nameOrPath)) return hit;
        return nullptr;
    }
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->destroying_ || r->name_ != rootName) continue;
        SceneObject* hit = r->findChild(nameOrPath.substr(slash + 1));
        if (hit && hit->activeInHierarchy_ && !hit->destroying_) return hit;
    }
    return nullptr;
}

std::vector<SceneObject*> SceneTree::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& r : roots_) collectTagged(*r, tag, out);
    return out;
}

SceneObject* SceneTree::findWithTag(std::string_view tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

void SceneTree::firstFrames() {
    if (firstFrameQueue_.empty()) return;
    std::vector<Component*> due;
    due.swap(firstFrameQueue_);
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i];
        if (!c->running_ || c->destroying_) {
            // Gets it once it runs, or once it is moved out of a dying tree; step 8 takes the
            // dead out of the queue.
            firstFrameQueue_.push_back(c);
            continue;
        }
        c->pendingFirstFrame_ = false;
        c->firstFrameDone_ = true;
        c->onFirstFrame();
    }
}

bool SceneTree::destroyMarked() {
    if (destroyObjects_.empty() && destroyComponents_.empty()) return false;
    // Everything that goes, each subtree's root before its children.
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Component>> comps;

    // Hooks first, while everything is still in place. They may destroy more, or make objects
    // under a dying one: those hear theirs in a further pass, before anything is freed. Bounded,
    // so hooks that always make more cannot hang the frame: the rest waits for the next flush.
    for (int pass = 0; pass < kMaxDestroyPasses && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++pass) {
        std::vector<Ref<SceneObject>> newObjects;
        std::vector<Ref<Component>> newComps;
        newObjects.swap(destroyObjects_);
        newComps.swap(destroyComponents_);
        std::vector<Component*> dying;
        for (auto& ref : newObjects) {
            SceneObject* o = ref.get();
            if (!o || !o->destroying_) continue;  // moved out of its dying tree: it lives
            std::vector<SceneObject*> subtree;
            o->collectSubtree(subtree);
            for (SceneObject* s : subtree) {
                // From here on moving it out saves it no more: its hooks are under way.
                s->destroyed_ = true;
                objects.emplace_back(s);
                for (auto& c : s->components_) {
                    c->destroyed_ = true;
                    dying.push_back(c.get());
                }
            }
        }
        for (auto& ref : newComps)
            if (Component* c = ref.get(); c && c->destroying_) {
                c->destroyed_ = true;
                dying.push_back(c);
                comps.push_back(ref);
            }
        for (Component* c : dying) {
            c->syncRunning();  // onDisable, and the end of its sequences
            c->stopAllSequences();
            if (c->created_) {
                c->created_ = false;  // a component listed twice hears onDestroy once
                c->onDestroy();
            }
        }
    }
    if (!destroyObjects_.empty() || !destroyComponents_.empty())
        Log::warning("destroy hooks keep destroying: the rest goes at the end of the next frame");

    // Then take them out of the lists and free them.
    auto dead = [](Component* c) { return c->destroyed_; };
    for (auto* list : {&frameHooks_, &afterFrameHooks_, &physicsHooks_, &firstFrameQueue_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        auto& owned = c->object_->components_;
        owned.erase(std::remove_if(owned.begin(), owned.end(), [c](const auto& p) { return p.get() == c; }), owned.end());
    }
    for (auto& ref : objects) {
        SceneObject* o = ref.get();
        if (!o) continue;  // went with its parent
        auto& owner = o->parent_ ? o->parent_->children_ : roots_;
        owner.erase(std::remove_if(owner.begin(), owner.end(), [o](const auto& p) { return p.get() == o; }), owner.end());
    }
    return true;
}

void SceneTree::flushDestroyed() { destroyMarked(); }

} // namespace ts

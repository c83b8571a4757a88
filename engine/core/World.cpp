#include "engine/core/World.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/Cloner.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>

namespace ts {

World::World() : lifecycle_(std::make_unique<AppLifecycle>()), scenes_(std::make_unique<SceneManager>(*this)) {}

World::~World() {
    // Those outside who hold on to the world first (a handler may remove another), then the
    // hooks (tearDown), then the sequences that are left: their frames may refer to
    // components. Then the tree, while the systems its components report to still exist; the
    // systems last.
    while (!endHandlers_.empty()) {
        auto handler = std::move(endHandlers_.front().second);
        endHandlers_.erase(endHandlers_.begin());
        handler();
    }
    tearDown();
    sequences_.clear();
    roots_.clear();
    scenes_.reset();  // templates: detached trees
    systems_.clear();
}

int World::addEndHandler(std::function<void()> handler) {
    endHandlers_.emplace_back(nextEndHandler_, std::move(handler));
    return nextEndHandler_++;
}

void World::removeEndHandler(int id) {
    std::erase_if(endHandlers_, [id](const auto& h) { return h.first == id; });
}

void World::setInBackground(bool inBackground) {
    if (!lifecycle_->set(inBackground)) return;
    Log::infof("app: ", inBackground ? "in the background" : "back in the foreground");
    // By index: a system may be made while another hears it.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->appInBackground(inBackground);
    (inBackground ? lifecycle_->wentToBackground : lifecycle_->cameBack).raise();
}

KeyValueStore& World::store() {
    if (store_) return *store_;
    if (!memoryStore_) memoryStore_ = std::make_unique<KeyValueStore>(":memory:");
    return *memoryStore_;
}

// ---- Objects ----

SceneObject& World::createObject(std::string name, SceneObject* parent) { return attach(makeDetached(std::move(name)), parent); }

std::unique_ptr<SceneObject> World::makeDetached(std::string name) { return std::make_unique<SceneObject>(*this, std::move(name)); }

SceneObject& World::attach(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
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

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    return attach(Cloner::clone(original, *this), parent);
}

void World::listComponent(Component& c) {
    if (c.listed_) return;
    c.listed_ = true;
    if (c.hooks_ & hook::Frame) frameHooks_.push_back(&c);
    if (c.hooks_ & hook::AfterFrame) afterFrameHooks_.push_back(&c);
    if (c.hooks_ & hook::PhysicsStep) physicsHooks_.push_back(&c);
}

void World::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    object.refreshDying(true);
    destroyObjects_.emplace_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    component.destroying_ = true;
    destroyComponents_.emplace_back(&component);
}

void World::queueDying(SceneObject& object) { destroyObjects_.emplace_back(&object); }

void World::queueDying(Component& component) { destroyComponents_.emplace_back(&component); }

void World::keepAcrossLoads(SceneObject& object) {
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

SceneObject* World::find(std::string_view nameOrPath) const {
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

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& r : roots_) collectTagged(*r, tag, out);
    return out;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// ---- Frame ----

void World::runFrame(std::int64_t units) {
    clock_.advance(units);

    step_ = 1;
    sampleInput();

    step_ = 2;
    physicsSteps();

    step_ = 3;
    firstFrames();

    step_ = 4;
    runHooks(frameHooks_, [](Component& c) { c.onFrame(); });

    step_ = 5;
    sequences_.resumeDue();

    step_ = 6;
    runHooks(afterFrameHooks_, [](Component& c) { c.onAfterFrame(); });

    step_ = 7;
    if (draw_) draw_();

    step_ = 8;
    flushDestroyed();
    scenes_->applyPending();
    flushDestroyed();  // what the scene change let go of
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->endOfFrame();
    step_ = 0;
}

void World::sampleInput() {
    input_.beginFrame();
    if (inputSource_) inputSource_->poll(input_, clock_.frameCount() - 1);
    if (inputHeld_) input_.dropFrame();  // polled, and dropped
    std::vector<Ref<SceneObject>> clicked;
    for (const std::string& path : input_.clickedPaths()) {
        SceneObject* o = find(path);
        if (!o) {
            Log::warningf("click on \"", path, "\": no active object has that path");
            continue;
        }
        clicked.emplace_back(o);
    }
    for (const auto& o : input_.clickedObjects()) clicked.push_back(o);
    for (const auto& ref : clicked) {
        SceneObject* o = ref.get();
        if (!o) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->components_) comps.emplace_back(c.get());
        for (auto& c : comps)
            if (Component* p = c.get(); p && p->running_ && !p->destroying_) p->onClick();
    }
}

template <class Fn> void World::runHooks(std::vector<Component*>& list, Fn&& fn) {
    // Index, not iterators: hooks may attach components, which appends to the list. Those wait
    // for the next frame (n is fixed here). Nothing is removed before step 8.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->running_ && c->firstFrameDone_ && !c->destroying_) fn(*c);
    }
}

void World::physicsSteps() {
    physicsAccumulator_ += clock_.deltaUnits();
    int steps = 0;
    while (physicsAccumulator_ >= kPhysicsStep && steps < kMaxPhysicsSteps) {
        physicsAccumulator_ -= kPhysicsStep;
        ++steps;
        runHooks(physicsHooks_, [](Component& c) { c.onPhysicsStep(); });
        // By index: a system may be made while another steps.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->physicsStep(float(Clock::toSeconds(kPhysicsStep)));
    }
    // A long stall does not make the game run to catch up.
    if (physicsAccumulator_ >= kPhysicsStep) physicsAccumulator_ = kPhysicsStep - 1;
}

void World::firstFrames() {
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

bool World::destroyMarked() {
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

void World::flushDestroyed() { destroyMarked(); }

void World::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    // Every object goes, kept ones too, with onDisable and onDestroy, while the store, the
    // scenes and the systems they use still exist. What hooks make meanwhile goes as well.
    const int outer = step_;
    step_ = 8;  // scene changes asked for now are queued, and never applied
    for (int round = 0; round < kMaxDestroyPasses; ++round) {
        bool any = false;
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (!roots_[i]->destroyed_) {
                destroy(*roots_[i]);
                any = true;
            }
        if (!any && destroyObjects_.empty() && destroyComponents_.empty()) break;
        flushDestroyed();
    }
    step_ = outer;
}

} // namespace ts

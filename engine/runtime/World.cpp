#include "engine/runtime/World.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/scene/Cloner.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>

namespace ts {

World::World() : lifecycle_(std::make_unique<AppLifecycle>()), scenes_(std::make_unique<SceneManager>(*this)) {
    // What the layers below reach through SceneTree::service, before anything is attached.
    lend(input_);
    lend(random_);
    lend(vibration_);
    lend(notices_);
    lend(links_);
    lend(app_);
    lend(*lifecycle_);
    lend<KeyValueStore>(std::function<KeyValueStore*()>([this] { return &store(); }));
}

World& Component::world() const { return object_->world(); }

World& SceneObject::world() const { return static_cast<World&>(*tree_); }

World::~World() {
    CurrentScope current(*this);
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
    CurrentScope current(*this);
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

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    return attach(Cloner::clone(original, *this), parent);
}

// ---- Frame ----

void World::runFrame(std::int64_t units, bool drawn) {
    CurrentScope current(*this);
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
    if (draw_ && drawn) draw_();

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

void World::tearDown() {
    if (tornDown_) return;
    CurrentScope current(*this);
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

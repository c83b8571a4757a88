// SceneTree: the part of a world that the layers below engine/runtime see: the live tree of
// scene objects with its hook lists and destroy queue, the clock, the timed sequences, the
// world's systems, and the services the runtime lends it (the input, the store, ...).
//
// World (engine/runtime) is the only kind of SceneTree that runs: it adds the frame loop, the
// scene manager and the services, and lends those services here at construction. A layer below
// runtime reaches the world through Component::tree() and SceneObject::tree(); world() belongs
// to the runtime layer and above (it is defined there, so a lower layer that calls it does not
// link). The frame order and the lifecycle rules are written at the top of World.hpp.
#pragma once

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SequenceScheduler.hpp"
#include "engine/core/WorldSystem.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace ts {

class SceneTree {
    // A world-local's value in one world.
    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <class T> struct Local : LocalBase {
        explicit Local(const T& initial) : value(initial) {}
        T value;
    };
    using Locals = std::vector<std::unique_ptr<LocalBase>>;

public:
    // Passes of destroy hooks per flush (hooks that destroy more make another pass).
    static constexpr int kMaxDestroyPasses = 64;

    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // ---- Objects ----
    // A new live root (or child of `parent`), active, with no components.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A detached object for builders; nothing runs until attach().
    std::unique_ptr<SceneObject> makeDetached(std::string name);
    // Makes a detached tree live under `parent` (null: a root) and delivers its creation hooks.
    SceneObject& attach(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr);
    // Deferred to the end of the frame; see the top of World.hpp.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // The object's root survives scene loads.
    void keepAcrossLoads(SceneObject& object);

    // The first active object with this name, or with this path "Root/Child/..." ; null if none.
    SceneObject* find(std::string_view nameOrPath) const;
    // Active objects with this tag, in tree order.
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findWithTag(std::string_view tag) const;
    // The first running component of type T in the live tree.
    template <class T> T* findComponent() const {
        for (const auto& r : roots_)
            if (!r->destroying_)
                if (T* t = r->getComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

    // ---- Time ----
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    float deltaTime() const { return clock_.deltaTime(); }
    float timeScale() const { return clock_.timeScale(); }
    void setTimeScale(float scale) { clock_.setTimeScale(scale); }
    SequenceScheduler& sequences() { return sequences_; }
    // Changes whenever any transform of this world is set, or an object changes parent: a
    // system that caches poses compares it to know whether anything moved.
    std::uint64_t transformEpoch() const { return transformEpoch_; }
    void noteTransformChanged() { ++transformEpoch_; }
    // Which step of the frame is running (0 between frames).
    int step() const { return step_; }

    // ---- Systems ----
    // The world's system of type S, made (with S(SceneTree&)) on first use.
    template <class S> S& system() {
        for (auto& [type, sys] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S&>(*sys);
        systems_.emplace_back(std::type_index(typeid(S)), std::make_unique<S>(*this));
        return static_cast<S&>(*systems_.back().second);
    }
    // Null when it was never made.
    template <class S> S* findSystem() const {
        for (auto& [type, sys] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
        return nullptr;
    }

    // ---- The world of this thread ----
    // The world that runs on this thread: the one made last on it, or the one whose frame,
    // tear-down or makeCurrent() is under way (those give the previous one back after). Null
    // when no world lives on this thread. State that belongs to a world (WorldLocal) is found
    // through it.
    static SceneTree* current() { return current_; }
    // For a thread that drives more than one world between their frames.
    void makeCurrent() { current_ = this; }

    // The value of the world-local with this id in this world, made from `initial` on first use
    // (see WorldLocal.hpp). Freed with the world, after its tree.
    template <class T> T& local(std::size_t id, const T& initial) {
        if (id < locals_.size() && locals_[id]) return static_cast<Local<T>&>(*locals_[id]).value;
        return makeLocal(locals_, id, initial);
    }
    // The same for a thread with no world: kept until the thread ends.
    template <class T> static T& localOutside(std::size_t id, const T& initial) {
        if (id < outsideLocals_.size() && outsideLocals_[id]) return static_cast<Local<T>&>(*outsideLocals_[id]).value;
        return makeLocal(outsideLocals_, id, initial);
    }
    // A new id for a world-local; never reused.
    static std::size_t newLocalId() { return nextLocalId_.fetch_add(1, std::memory_order_relaxed); }

    // ---- Services lent by the layer above ----
    // The service of type T that the world lent (World lends its input, store, lifecycle,
    // random numbers, vibration, notices, links and app info before anything is attached).
    // Asking for one that was not lent is a fault of the engine: logged, then abort.
    template <class T> T& service() const {
        for (const auto& [type, get] : services_)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(get());
        missingService(typeid(T).name());
    }

protected:
    // Becomes this thread's current world.
    SceneTree();
    ~SceneTree();

    // Makes this tree current for a scope (a frame, a tear-down) and gives the previous back.
    class CurrentScope {
    public:
        explicit CurrentScope(SceneTree& tree) : previous_(current_) { current_ = &tree; }
        ~CurrentScope() { current_ = previous_; }
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        SceneTree* previous_;
    };

    // `get` gives the service each time it is asked for (the store may change under it).
    template <class T> void lend(std::function<T*()> get) {
        services_.emplace_back(std::type_index(typeid(T)), [get = std::move(get)]() -> void* { return get(); });
    }
    template <class T> void lend(T& service) {
        lend<T>(std::function<T*()>([&service] { return &service; }));
    }

    void listComponent(Component& c);
    void firstFrames();
    template <class Fn> void runHooks(std::vector<Component*>& list, Fn&& fn) {
        // Index, not iterators: hooks may attach components, which appends to the list. Those
        // wait for the next frame (n is fixed here). Nothing is removed before step 8.
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = list[i];
            if (c->running_ && c->firstFrameDone_ && !c->destroying_) fn(*c);
        }
    }
    void flushDestroyed();
    bool destroyMarked();
    // Queues an object or component that became dying by joining a dying tree.
    void queueDying(SceneObject& object);
    void queueDying(Component& component);

    // First of the members, so freed last: the tree's hooks and destructors still find their
    // world's values.
    Locals locals_;
    Clock clock_;
    SequenceScheduler sequences_{clock_};
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> frameHooks_;
    std::vector<Component*> afterFrameHooks_;
    std::vector<Component*> physicsHooks_;
    std::vector<Component*> firstFrameQueue_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::uint64_t transformEpoch_ = 0;
    int step_ = 0;
    int pendingContents_ = 0;  // objects whose content is still to be built (none: no walk)
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;

private:
    friend class Component;
    friend class SceneObject;

    [[noreturn]] static void missingService(const char* type);

    template <class T> static T& makeLocal(Locals& locals, std::size_t id, const T& initial) {
        if (locals.size() <= id) locals.resize(id + 1);
        auto slot = std::make_unique<Local<T>>(initial);
        T& value = slot->value;
        locals[id] = std::move(slot);
        return value;
    }

    static inline thread_local SceneTree* current_ = nullptr;
    static inline thread_local Locals outsideLocals_;
    static inline std::atomic<std::size_t> nextLocalId_{0};

    std::vector<std::pair<std::type_index, std::function<void*()>>> services_;
};

} // namespace ts

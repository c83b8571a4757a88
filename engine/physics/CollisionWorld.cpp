#include "engine/physics/CollisionWorld.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/physics/detail/BulletScene.hpp"
#include "engine/physics/detail/ShapeQueries.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace ts {
namespace detail {

// The local transform of an object, as it was when a collider's pose was last taken.
struct ChainLink {
    const SceneObject* node;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;

    bool same(const SceneObject* o) const {
        const Transform& t = o->transform();
        return o == node && t.localPosition() == position && t.localRotation() == rotation && t.localScale() == scale;
    }
    static ChainLink of(const SceneObject* o) {
        const Transform& t = o->transform();
        return {o, t.localPosition(), t.localRotation(), t.localScale()};
    }
};

struct ColliderEntry {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;  // join order: the order of the callbacks
    std::size_t index = 0;     // in Impl::entries and Impl::checks
    btCollisionObject* object = nullptr;
    std::vector<ChainLink> ancestors;  // what the pose was taken from, above the object
    bool isTrigger = false;
    WorldShape world;
    bool placed = false;  // `world` was taken from a usable pose; until then it takes no part
    bool warned = false;  // about a pose that is not a number, once
    SceneObject* body = nullptr;  // the object of the body it belongs to
};

// What an entry's pose and shape were taken from, kept apart from the entries and packed, so
// that the check before every query and step walks memory in order.
struct PoseCheck {
    const SceneObject* object;
    const Collider* collider;
    const SceneObject* parent;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    ColliderShape shape;
    std::uint64_t bodyEpoch;
    bool isTrigger;
    bool hasAncestors;  // e.ancestors is not empty
    bool ownType;       // one of ours, whose fields are read without a virtual call
};

} // namespace detail

using detail::ColliderEntry;

namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A collider shrunk to nothing stays a grain, so that Bullet's boxes stay boxes.
constexpr float kMinExtent = 1e-4f;

// The shape in world space, from the object's world transform.
detail::WorldShape worldShape(const ColliderShape& s, const Transform& t) {
    detail::WorldShape w;
    w.kind = s.kind;
    w.center = t.transformPoint(s.center);
    w.axes = glm::mat3_cast(t.rotation());
    const glm::vec3 scale = glm::abs(t.lossyScale());
    switch (s.kind) {
    case ShapeKind::Box: w.dims = glm::max(glm::abs(s.size) * scale * 0.5f, glm::vec3(kMinExtent)); break;
    case ShapeKind::Sphere: {
        const float r = std::abs(s.size.x) * std::max({scale.x, scale.y, scale.z});
        w.dims = {std::max(r, kMinExtent), 0.f, 0.f};
        break;
    }
    case ShapeKind::Capsule: {
        const float r = std::max(std::abs(s.size.x) * std::max(scale.x, scale.z), kMinExtent);
        w.dims = {r, std::max(0.5f * std::abs(s.size.y) * scale.y - r, 0.f), 0.f};
        break;
    }
    }
    return w;
}

bool usable(const detail::WorldShape& w) {
    return finite(w.center) && finite(w.dims) && finite(w.axes[0]) && finite(w.axes[1]) && finite(w.axes[2]);
}

bool isOwnType(const Collider& c) {
    const std::type_info& t = typeid(c);
    return t == typeid(BoxCollider) || t == typeid(SphereCollider) || t == typeid(CapsuleCollider);
}

// localShape() of our own types, inline: this runs for every collider before every query.
ColliderShape shapeOf(const detail::PoseCheck& k) {
    if (!k.ownType) return k.collider->localShape();
    switch (k.shape.kind) {
    case ShapeKind::Box: {
        const auto& b = static_cast<const BoxCollider&>(*k.collider);
        return {ShapeKind::Box, b.center, b.size};
    }
    case ShapeKind::Sphere: {
        const auto& b = static_cast<const SphereCollider&>(*k.collider);
        return {ShapeKind::Sphere, b.center, {b.radius, 0.f, 0.f}};
    }
    case ShapeKind::Capsule: {
        const auto& b = static_cast<const CapsuleCollider&>(*k.collider);
        return {ShapeKind::Capsule, b.center, {b.radius, b.height, 0.f}};
    }
    }
    return k.collider->localShape();
}

// Whether anything on the way from the collider's object to its root changed. The object
// itself never changes: a component stays on its object.
bool moved(const detail::PoseCheck& k, const ColliderEntry& e) {
    const Transform& t = k.object->transform();
    if (t.localPosition() != k.position || t.localRotation() != k.rotation || t.localScale() != k.scale) return true;
    const SceneObject* o = k.object->parent();
    if (o != k.parent) return true;
    if (!k.hasAncestors) return false;
    for (const detail::ChainLink& l : e.ancestors) {
        if (!o || !l.same(o)) return true;
        o = o->parent();
    }
    return o != nullptr;
}

void takeChain(detail::PoseCheck& k, ColliderEntry& e) {
    const Transform& t = k.object->transform();
    k.position = t.localPosition();
    k.rotation = t.localRotation();
    k.scale = t.localScale();
    k.parent = k.object->parent();
    e.ancestors.clear();
    for (const SceneObject* o = k.parent; o; o = o->parent()) e.ancestors.push_back(detail::ChainLink::of(o));
    k.hasAncestors = !e.ancestors.empty();
}

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// A pair of colliders that touched at the last step; `a` joined before `b`.
struct PairState {
    PairKey key;
    ColliderEntry* a;
    ColliderEntry* b;
    bool trigger;
    bool heardA = false;  // side a was sent the enter (or collision)
    bool heardB = false;
};

struct Touch {
    PairKey key;
    ColliderEntry* a;
    ColliderEntry* b;
    bool trigger;
};

enum class EventKind { Collide, Enter, Stay, Exit };

struct Event {
    EventKind kind = EventKind::Stay;
    PairKey key{};
    Ref<Collider> a, b;
    Ref<SceneObject> bodyA, bodyB;
    bool toA = true, toB = true;  // exits: the sides that heard the enter
    detail::ContactPoint contact;
};

bool pairKeyLess(const PairState& p, const PairKey& k) { return p.key < k; }

} // namespace

struct CollisionWorld::Impl {
    detail::BulletScene scene;
    std::vector<std::unique_ptr<ColliderEntry>> entries;
    std::vector<detail::PoseCheck> checks;  // one per entry, same index
    std::vector<PairState> pairs;  // sorted by key
    std::vector<std::pair<const SceneObject*, int>> bodies;  // objects with running bodies, and how many
    std::uint64_t nextSerial = 1;
    std::uint64_t bodyEpoch = 1;

    // Scratch, kept to spare allocations each step.
    std::vector<std::pair<void*, void*>> candidates;
    std::vector<Touch> touches;
    std::vector<PairState> nextPairs;
    std::vector<Event> eventScratch;

    SceneObject* bodyOf(const SceneObject& from) const {
        for (const SceneObject* o = &from; o; o = o->parent())
            for (const auto& [obj, count] : bodies)
                if (obj == o) return const_cast<SceneObject*>(o);
        return nullptr;
    }

    // Brings entry i in line with its collider's transform and fields; Bullet hears only of
    // what changed.
    void sync(std::size_t i) {
        detail::PoseCheck& k = checks[i];
        const ColliderShape shape = shapeOf(k);
        const bool isTrigger = k.collider->isTrigger;
        ColliderEntry& e = *entries[i];  // touched only when something changed
        const bool hasMoved = moved(k, e);
        if (!hasMoved && shape == k.shape && isTrigger == k.isTrigger && k.bodyEpoch == bodyEpoch) return;

        e.isTrigger = k.isTrigger = isTrigger;
        if (hasMoved || !(shape == k.shape)) {
            if (hasMoved) takeChain(k, e);
            k.shape = shape;
            place(e, worldShape(shape, k.object->transform()));
        }
        if (hasMoved || k.bodyEpoch != bodyEpoch) {
            k.bodyEpoch = bodyEpoch;
            SceneObject* body = bodyOf(*k.object);
            const bool wasMoving = e.body != nullptr;
            e.body = body;
            if (wasMoving != (body != nullptr)) scene.setMoving(e.object, body != nullptr);
        }
    }

    // Takes the new world shape, unless it is not a number (game code that divided by zero):
    // then the collider stays where it was, and the log says so once.
    void place(ColliderEntry& e, const detail::WorldShape& w) {
        if (!usable(w)) {
            if (!e.warned) Log::warningf("collider on ", e.collider->object().path(), ": pose not a number, left as it was");
            e.warned = true;
            return;
        }
        const bool resized = w.kind != e.world.kind || w.dims != e.world.dims;
        e.world = w;
        e.placed = true;
        e.warned = false;
        scene.update(e.object, w, resized);
    }

    // Where and which way a new solid contact touches: Bullet's contact test, or, should it
    // disagree at the very edge, the line between the centres.
    detail::ContactPoint contactOf(ColliderEntry& a, ColliderEntry& b) {
        detail::ContactPoint cp;
        if (scene.contact(a.object, b.object, cp) && cp.normalTowardA != glm::vec3(0.f)) return cp;
        const glm::vec3 between = a.world.center - b.world.center;
        const float len = glm::length(between);
        cp.normalTowardA = len > 1e-6f ? between / len : glm::vec3(0.f, 1.f, 0.f);
        cp.point = 0.5f * (a.world.center + b.world.center);
        cp.depth = std::max(cp.depth, 1e-6f);
        return cp;
    }

    void syncAll() {
        // The colliders and objects are spread over the heap: ask for them a few entries ahead.
        constexpr std::size_t ahead = 4;
        const std::size_t n = entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + ahead < n) {
                __builtin_prefetch(checks[i + ahead].collider);
                __builtin_prefetch(&checks[i + ahead].object->transform());
            }
            sync(i);
        }
    }

    static bool running(const ColliderEntry& e) { return e.collider->activeAndEnabled(); }

    PairState* findPair(const PairKey& key) {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key, pairKeyLess);
        return it != pairs.end() && it->key == key ? &*it : nullptr;
    }

    // Still in the world under the same join, and not marked for destroy.
    static bool stillIn(const Ref<Collider>& ref, std::uint64_t serial) {
        const Collider* c = ref.get();
        return c && c->entry_ && c->entry_->serial == serial && c->activeAndEnabled();
    }

    // Within a step the entries' bodies are current (synced first); elsewhere pass fresh ones.
    static Event makeEvent(EventKind kind, const PairKey& key, ColliderEntry& a, ColliderEntry& b, SceneObject* bodyA,
                           SceneObject* bodyB) {
        Event ev;
        ev.kind = kind;
        ev.key = key;
        ev.a = a.collider;
        ev.b = b.collider;
        ev.bodyA = bodyA;
        ev.bodyB = bodyB;
        return ev;
    }
    static Event makeEvent(EventKind kind, const PairKey& key, ColliderEntry& a, ColliderEntry& b) {
        return makeEvent(kind, key, a, b, a.body, b.body);
    }

    // The running components of the collider's object, then of its body's object.
    template <class Fn> static void toSide(Collider& c, SceneObject* body, Fn&& fn) {
        std::vector<Ref<Component>> hearers;
        SceneObject& o = c.object();
        hearers.reserve(o.components().size());
        for (const auto& comp : o.components()) hearers.emplace_back(comp.get());
        if (body && body != &o)
            for (const auto& comp : body->components()) hearers.emplace_back(comp.get());
        for (const auto& h : hearers)
            if (Component* comp = h.get(); comp && comp->activeAndEnabled()) fn(*comp);
    }

    void dispatch(const std::vector<Event>& events) {
        for (const Event& ev : events) {
            const std::uint64_t sa = ev.key.first, sb = ev.key.second;
            // Side a first, then b; each side is checked again, as the first may have changed things.
            for (int side = 0; side < 2; ++side) {
                Collider* self = (side == 0 ? ev.a : ev.b).get();
                Collider* other = (side == 0 ? ev.b : ev.a).get();
                if (!self || !other) break;
                SceneObject* body = (side == 0 ? ev.bodyA : ev.bodyB).get();
                if (ev.kind == EventKind::Exit) {
                    if (!(side == 0 ? ev.toA : ev.toB)) continue;
                    toSide(*self, body, [other](Component& comp) { comp.onTriggerExit(*other); });
                    continue;
                }
                if (!stillIn(ev.a, sa) || !stillIn(ev.b, sb)) break;
                PairState* p = findPair(ev.key);
                if (!p) break;
                bool& heard = side == 0 ? p->heardA : p->heardB;
                switch (ev.kind) {
                case EventKind::Enter:
                    heard = true;
                    toSide(*self, body, [other](Component& comp) { comp.onTriggerEnter(*other); });
                    break;
                case EventKind::Stay:
                    if (heard) toSide(*self, body, [other](Component& comp) { comp.onTriggerStay(*other); });
                    break;
                case EventKind::Collide: {
                    heard = true;
                    Collision hit;
                    hit.collider = other;
                    hit.object = &other->object();
                    hit.ownCollider = self;
                    hit.point = ev.contact.point;
                    hit.normal = side == 0 ? ev.contact.normalTowardA : -ev.contact.normalTowardA;
                    hit.depth = ev.contact.depth;
                    toSide(*self, body, [&hit](Component& comp) { comp.onCollision(hit); });
                    break;
                }
                case EventKind::Exit: break;
                }
            }
        }
    }

    void step() {
        syncAll();
        if (entries.empty() && pairs.empty()) return;

        // Pairs that touch now, from fresh contact tests. Nothing here calls out, so Bullet's
        // pair array stays as it is while it is read.
        candidates.clear();
        touches.clear();
        scene.candidatePairs(candidates);
        for (const auto& [pa, pb] : candidates) {
            auto* a = static_cast<ColliderEntry*>(pa);
            auto* b = static_cast<ColliderEntry*>(pb);
            if (!a->body && !b->body) continue;
            if (a->body == b->body) continue;
            if (!a->placed || !b->placed || !running(*a) || !running(*b)) continue;
            if (b->serial < a->serial) std::swap(a, b);
            if (!detail::overlaps(a->world, b->world)) continue;
            touches.push_back({{a->serial, b->serial}, a, b, a->isTrigger || b->isTrigger});
        }
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });

        // Against the last step's pairs: what began, what goes on, what ended.
        std::vector<Event> events;
        events.swap(eventScratch);
        events.clear();
        nextPairs.clear();
        auto began = [&](const Touch& t) {
            nextPairs.push_back({t.key, t.a, t.b, t.trigger});
            Event ev = makeEvent(t.trigger ? EventKind::Enter : EventKind::Collide, t.key, *t.a, *t.b);
            if (!t.trigger) ev.contact = contactOf(*t.a, *t.b);
            events.push_back(ev);
        };
        auto ended = [&](const PairState& p) {
            if (!running(*p.a) || !running(*p.b)) {
                nextPairs.push_back(p);  // held until the collider marked for destroy leaves
                return;
            }
            if (!p.trigger) return;
            Event ev = makeEvent(EventKind::Exit, p.key, *p.a, *p.b);
            ev.toA = p.heardA;
            ev.toB = p.heardB;
            events.push_back(ev);
        };
        std::size_t i = 0, j = 0;
        while (i < pairs.size() || j < touches.size()) {
            if (j == touches.size() || (i < pairs.size() && pairs[i].key < touches[j].key)) {
                ended(pairs[i++]);
            } else if (i == pairs.size() || touches[j].key < pairs[i].key) {
                began(touches[j++]);
            } else {
                const PairState& p = pairs[i++];
                const Touch& t = touches[j++];
                if (p.trigger != t.trigger) {  // isTrigger was switched while they touched
                    ended(p);
                    began(t);
                } else {
                    nextPairs.push_back(p);
                    if (p.trigger) events.push_back(makeEvent(EventKind::Stay, p.key, *p.a, *p.b));
                }
            }
        }
        pairs.swap(nextPairs);
        dispatch(events);
        events.clear();
        if (eventScratch.capacity() < events.capacity()) eventScratch.swap(events);
    }

    void join(Collider& c) {
        auto e = std::make_unique<ColliderEntry>();
        e->collider = &c;
        e->serial = nextSerial++;
        e->index = entries.size();
        e->isTrigger = c.isTrigger;
        detail::PoseCheck k{&c.object(), &c, nullptr, {}, {}, {}, c.localShape(), bodyEpoch, c.isTrigger, false, isOwnType(c)};
        takeChain(k, *e);
        e->body = bodyOf(c.object());
        e->world.kind = k.shape.kind;
        e->object = scene.add(e.get(), e->world, e->body != nullptr);
        place(*e, worldShape(k.shape, c.object().transform()));
        c.entry_ = e.get();
        entries.push_back(std::move(e));
        checks.push_back(k);
    }

    void leave(Collider& c, bool notify) {
        ColliderEntry* e = c.entry_;
        if (!e) return;
        c.entry_ = nullptr;
        // Bodies looked up afresh: a body object may have gone since the last sync.
        std::vector<Event> exits;
        auto kept = std::remove_if(pairs.begin(), pairs.end(), [&](const PairState& p) {
            if (p.a != e && p.b != e) return false;
            if (notify && p.trigger && (p.heardA || p.heardB)) {
                Event ev = makeEvent(EventKind::Exit, p.key, *p.a, *p.b, bodyOf(p.a->collider->object()),
                                     bodyOf(p.b->collider->object()));
                ev.toA = p.heardA;
                ev.toB = p.heardB;
                exits.push_back(ev);
            }
            return true;
        });
        pairs.erase(kept, pairs.end());
        scene.remove(e->object);
        const std::size_t at = e->index;
        if (at + 1 != entries.size()) {
            entries[at] = std::move(entries.back());
            entries[at]->index = at;
            checks[at] = checks.back();
        }
        entries.pop_back();
        checks.pop_back();
        if (notify) dispatch(exits);
    }
};

CollisionWorld::CollisionWorld(SceneTree& world) : world_(world), impl_(std::make_unique<Impl>()) {}

CollisionWorld::~CollisionWorld() {
    // The world frees its tree first, so colliders normally left already; any left over
    // must not point back here.
    for (auto& e : impl_->entries) {
        e->collider->entry_ = nullptr;
        e->collider->joined_ = nullptr;
    }
}

void CollisionWorld::physicsStep(float) { impl_->step(); }

std::size_t CollisionWorld::colliderCount() const { return impl_->entries.size(); }

std::size_t CollisionWorld::touchingPairCount() const { return impl_->pairs.size(); }

namespace {

struct RaySearch {
    glm::vec3 origin, direction;
    RayOptions options;
    float best;
    ColliderEntry* hit = nullptr;
    glm::vec3 normal{0.f};
};

void rayVisit(void* owner, void* context) {
    auto& e = *static_cast<ColliderEntry*>(owner);
    auto& r = *static_cast<RaySearch*>(context);
    if ((e.isTrigger && !r.options.includeTriggers) || !e.placed || !e.collider->activeAndEnabled()) return;
    float distance = 0.f;
    glm::vec3 normal;
    if (!detail::rayEnters(e.world, r.origin, r.direction, r.best, distance, normal)) return;
    // Equal distances: the earlier joined collider, so that the answer does not depend on
    // the broadphase's order.
    if (r.hit && (distance > r.best || (distance == r.best && e.serial > r.hit->serial))) return;
    r.best = distance;
    r.hit = &e;
    r.normal = normal;
}

} // namespace

std::optional<RayHit> CollisionWorld::raycast(glm::vec3 origin, glm::vec3 direction, float length, RayOptions options) {
    if (!(length > 0.f) || !std::isfinite(length) || !finite(origin) || !finite(direction)) return std::nullopt;
    const float len2 = glm::dot(direction, direction);
    if (len2 < 1e-20f) return std::nullopt;
    // Poses are looked at again only when a transform changed or a collider joined or left
    // since the last look (a field edit such as a box's size shows from the next step).
    if (!options.reusePoses && (world_.transformEpoch() != rayEpoch_ || membership_ != rayMembership_)) {
        impl_->syncAll();
        rayEpoch_ = world_.transformEpoch();
        rayMembership_ = membership_;
    }
    RaySearch r{origin, direction / std::sqrt(len2), options, length};
    impl_->scene.rayCandidates(r.origin, r.direction, length, &rayVisit, &r);
    if (!r.hit) return std::nullopt;
    return RayHit{r.origin + r.direction * r.best, r.normal, r.best, r.hit->collider, &r.hit->collider->object()};
}

void CollisionWorld::join(Collider& c) {
    if (c.entry_) return;
    c.joined_ = this;
    impl_->join(c);
    ++membership_;
}

void CollisionWorld::leave(Collider& c, bool notify) {
    impl_->leave(c, notify);
    ++membership_;
}

void CollisionWorld::bodyJoined(SceneObject& o) {
    auto& bodies = impl_->bodies;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b.first == &o; });
    if (it != bodies.end())
        ++it->second;
    else
        bodies.emplace_back(&o, 1);
    ++impl_->bodyEpoch;
}

void CollisionWorld::bodyLeft(SceneObject& o) {
    auto& bodies = impl_->bodies;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b.first == &o; });
    if (it == bodies.end()) return;
    if (--it->second == 0) bodies.erase(it);
    ++impl_->bodyEpoch;
}

} // namespace ts

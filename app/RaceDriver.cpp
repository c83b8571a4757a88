#include "app/RaceDriver.hpp"

#include "core/GameConstant.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/runtime/World.hpp"
#include "race/GamePlay.hpp"
#include "race/ObjectRotator.hpp"
#include "race/Pendulum.hpp"

#include "engine/motion/WaypointPath.hpp"

#include <cmath>
#include <limits>

namespace ts {
namespace {

constexpr float kRunSpeed = 5.f;
constexpr float kRunnerRadius = 0.4f;
constexpr float kRunnerHeight = 1.8f;
// Farther than this from the runner, no hurdle reaches it within the look-ahead, even at a
// boost's pace.
constexpr float kNear = 40.f;

// A hurdle's shape as seen by the driver: a few points with a radius each, at a future time.
struct Blob {
    glm::vec3 centre;
    float radius;
};

} // namespace

// A hurdle's moving part, read off the scene once per decision: what it turns about, how, and
// its blobs in its own space.
struct HurdleShape {
    bool swings = false;  // a pendulum; otherwise a rotator turning about +Y
    glm::vec3 pivot{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};                      // a rotator's, now
    glm::quat from{1.f, 0.f, 0.f, 0.f}, to{1.f, 0.f, 0.f, 0.f};  // a pendulum's ends
    float speed = 0.f;
    float timer = 0.f;
    std::vector<Blob> blobs;  // centres in the hurdle's own space
    float reach = 0.f;        // no blob ever passes farther than this from the pivot

    void add(const Blob& b) {
        blobs.push_back(b);
        reach = std::max(reach, glm::length(b.centre) + b.radius);
    }

    // The blobs `ahead` seconds from now, added to `out`.
    void at(float ahead, std::vector<Blob>& out) const {
        glm::quat r;
        if (swings) {
            const float t = (std::sin(speed * (timer + ahead) + 3.14159265f / 2.f) + 1.f) * 0.5f;
            r = glm::normalize(from * (1.f - t) + to * t);
        } else {
            r = glm::angleAxis(glm::radians(speed * ahead), glm::vec3(0.f, 1.f, 0.f)) * rotation;
        }
        for (const Blob& b : blobs) out.push_back({pivot + r * b.centre, b.radius});
    }
};

namespace {

HurdleShape pendulumShape(const Pendulum& p) {
    HurdleShape h;
    h.swings = true;
    h.pivot = p.transform().position();
    h.from = p.startAngle;
    h.to = glm::dot(p.startAngle, p.endAngle) < 0.f ? -p.endAngle : p.endAngle;
    h.speed = p.speed;
    h.timer = p.startTimer;
    const SceneObject& o = p.object();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const SceneObject& c = *o.child(i);
        if (c.tag() != "Hurdle") continue;
        const glm::vec3 s = c.transform().localScale();
        h.add({c.transform().localPosition(), 0.5f * std::max(s.x, s.y) * 1.2f});
    }
    return h;
}

HurdleShape rotatorShape(const ObjectRotator& rot) {
    HurdleShape h;
    h.pivot = rot.transform().position();
    h.rotation = rot.transform().rotation();
    h.speed = rot.speed;
    const SceneObject& o = rot.object();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const SceneObject& c = *o.child(i);
        if (c.tag() != "Hurdle") continue;
        const glm::vec3 centre = c.transform().localPosition();
        const glm::vec3 s = c.transform().localScale();
        // A bar along its local x: points along it.
        const int n = std::max(2, int(s.x / 0.5f));
        for (int k = 0; k <= n; ++k)
            h.add({centre + glm::vec3((float(k) / float(n) - 0.5f) * s.x, 0.f, 0.f), 0.5f * std::max(s.y, s.z) + 0.1f});
    }
    return h;
}

// Where a runner at `from` stands after `distance` more along its follower's path (straight ahead
// along `forward` when it has none).
glm::vec3 alongPath(const PathFollower* f, glm::vec3 from, const glm::vec3& forward, float distance) {
    const WaypointPath* path = f ? f->path.get() : nullptr;
    if (!path || path->pointCount() < 2) return from + glm::vec3(forward.x, 0.f, forward.z) * distance;
    const glm::vec3 lift(0.f, f->heightOffset, 0.f);
    for (int i = std::max(f->targetWaypoint(), 0); i < path->pointCount() && distance > 0.f; ++i) {
        const glm::vec3 to = path->point(i) + lift;
        const float gap = glm::length(to - from);
        if (gap >= distance) return from + (to - from) * (distance / gap);
        distance -= gap;
        from = to;
    }
    return from;
}

// The running components of type T in the live tree.
template <class T> void collect(World& world, std::vector<Ref<T>>& out) {
    for (const auto& root : world.roots()) {
        std::vector<T*> found;
        root->getComponentsInChildren<T>(found, false);
        for (T* t : found) out.push_back(t);
    }
}

} // namespace

bool RaceDriver::parseStyle(const std::string& name, Style& style) {
    if (name == "careful") style = Style::Careful;
    else if (name == "careless") style = Style::Careless;
    else if (name == "idle") style = Style::Idle;
    else return false;
    return true;
}

bool RaceDriver::resultShown() const {
    GamePlay* game = GamePlay::instance.get();
    if (!game || !game->isGameFinished) return false;
    auto shows = [](const Ref<SceneObject>& panel) { return panel && panel->activeInHierarchy(); };
    return shows(game->levelCompletePanel) || shows(game->levelFailPanel);
}

bool RaceDriver::won() const { return ended() ? wonAtEnd_ : GameConstant::playerWinValue == 1; }

RaceDriver::Manner RaceDriver::forSeed(std::uint64_t seed) {
    const double golden = 0.6180339887498949;
    const double f = double(seed % 1000003) * golden;
    Manner manner;
    manner.startDelayFrames = int((f - std::floor(f)) * kStartSpread * 60.0);
    manner.seed = seed;
    return manner;
}

void RaceDriver::frameRan() {
    const int frame = framesRan_++;
    const GamePlay* game = GamePlay::instance.get();
    if (!game || ended()) return;
    if (startedAt_ < 0 && game->isGameStarted) startedAt_ = frame;
    if (game->isGameFinished) {
        endedAt_ = frame;
        wonAtEnd_ = GameConstant::playerWinValue == 1;
    }
}

SceneObject* RaceDriver::runner() const {
    GamePlay* game = GamePlay::instance.get();
    if (!game) return nullptr;
    const int i = GameConstant::playerIndex;
    return i >= 0 && std::size_t(i) < game->player.size() ? game->player[std::size_t(i)].get() : nullptr;
}

std::vector<HurdleShape> RaceDriver::hurdlesNear(const SceneObject& me) const {
    if (!collected_) {
        // The level's hurdles stay for the whole race: gather them once it has started.
        collect(world_, pendulums_);
        collect(world_, rotators_);
        collected_ = true;
    }
    const glm::vec3 from = me.transform().position();
    auto near = [&](const Component& c) { return glm::distance(c.transform().position(), from) < kNear; };
    std::vector<HurdleShape> shapes;
    for (const Ref<Pendulum>& x : pendulums_)
        if (x && near(*x)) shapes.push_back(pendulumShape(*x));
    for (const Ref<ObjectRotator>& x : rotators_)
        if (x && near(*x)) shapes.push_back(rotatorShape(*x));
    return shapes;
}

float RaceDriver::firstHit(const SceneObject& me, const std::vector<HurdleShape>& hurdles, bool running) const {
    const glm::vec3 from = me.transform().position();
    const glm::vec3 dir = me.transform().forward();
    // At the pace the character would run on at (a boost's end leaves it faster than 5).
    const PathFollower* follower = me.getComponent<PathFollower>();
    const float pace = running ? (follower ? std::max(follower->pace(), kRunSpeed) : kRunSpeed) : 0.f;
    std::vector<Blob> blobs;
    for (float ahead = 0.f; ahead <= kSweepLookAhead; ahead += 0.05f) {
        const glm::vec3 at = alongPath(follower, from, dir, pace * ahead);
        blobs.clear();
        // Swinging hurdles only over the short look-ahead: they pass the lane often and quickly.
        // One whose whole reach stays clear of the spot (with a margin far above rounding) is
        // not turned at all: it cannot meet the runner there.
        for (const HurdleShape& h : hurdles) {
            if (h.swings && ahead > kLookAhead) continue;
            const float dx = h.pivot.x - at.x, dz = h.pivot.z - at.z;
            const float clear = h.reach + kRunnerRadius + 0.15f + 0.01f;
            if (dx * dx + dz * dz >= clear * clear) continue;
            h.at(ahead, blobs);
        }
        for (const Blob& b : blobs) {
            const float y = b.centre.y - at.y;
            if (y + b.radius < 0.f || y - b.radius > kRunnerHeight) continue;
            const float dx = b.centre.x - at.x, dz = b.centre.z - at.z;
            const float reach = b.radius + kRunnerRadius + 0.15f;
            if (dx * dx + dz * dz < reach * reach) return ahead;
        }
    }
    return std::numeric_limits<float>::infinity();
}

bool RaceDriver::safeToRun(const SceneObject& me) const {
    const std::vector<HurdleShape> hurdles = hurdlesNear(me);
    const float running = firstHit(me, hurdles, true);
    if (running > kSweepLookAhead) return true;
    // Running meets a hurdle soon. Wait, unless a hurdle comes for the spot it stands on sooner.
    return firstHit(me, hurdles, false) < running;
}

bool RaceDriver::react(bool want, std::uint64_t frame) {
    if (manner_.reactionMax <= 0.f) return touching_ = want;
    if (!pending_ && want != touching_) {
        const float delay = reactions_.range(manner_.reactionMin, manner_.reactionMax);
        pending_ = true;
        pendingAt_ = frame + std::uint64_t(std::lround(delay * 60.f));
    }
    if (pending_ && frame >= pendingAt_) {
        touching_ = !touching_;
        pending_ = false;
    }
    return touching_;
}

void RaceDriver::poll(Input& input, std::uint64_t frame) {
    GamePlay* game = GamePlay::instance.get();
    bool touch = false;
    if (game && !game->isGameStarted && !started_) {
        // The start control is the last countdown picture: tap it once it has shown for the
        // start delay.
        const auto& numbers = game->countDownNumbers;
        if (numbers.size() >= 5 && numbers[4] && numbers[4]->activeInHierarchy() && controlShownFor_++ >= manner_.startDelayFrames) {
            input.click(*numbers[4]);
            started_ = true;
        }
    } else if (game && game->isGameStarted && !game->isGameFinished) {
        SceneObject* me = runner();
        bool want = false;
        switch (style_) {
        case Style::Careless: want = true; break;
        case Style::Idle: want = false; break;
        case Style::Careful: want = me && safeToRun(*me); break;
        }
        touch = react(want, frame);
    }
    input.setTouching(touch);
}

} // namespace ts

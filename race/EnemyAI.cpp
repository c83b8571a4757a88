/*
 * Each frame the scan chooses a ray pattern by hurdle type, casts its rays in order up to the
 * first hit, and applies the pattern's rule to that hit. The rule stops or runs the racer by
 * setting the animator's "canRun" flag and pausing or resuming the path follower together. The
 * shared GameConstant::holderValue decides between waiting and running for the marker rules, while
 * raceOn blocks runs outside the race but never stops.
 */
#include "race/EnemyAI.hpp"

#include "core/GameConstant.hpp"
#include "engine/media/DebugLines.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/GamePlay.hpp"

#include <optional>

namespace ts {
namespace {

// Runs wait for the start: the per-frame hold of the player runner may come before this scan
// in a frame, and a run after it would let the racer creep off before the count-down ends.
bool raceOn() {
    // Without a GamePlay instance the race counts as on.
    const GamePlay* game = GamePlay::instance.get();
    return !game || (game->isGameStarted && !game->isGameFinished);
}

} // namespace

void EnemyAI::describe(Schema<EnemyAI>& s) {
    s.field("heightMultiplier", &EnemyAI::heightMultiplier)
        .field("safeDistance", &EnemyAI::safeDistance)
        .field("time", &EnemyAI::time)
        .field("sightDistance", &EnemyAI::sightDistance)
        .field("hurdleType", &EnemyAI::hurdleType)
        .field("canRun", &EnemyAI::canRun);
}

void EnemyAI::onFirstFrame() {
    // These assignments replace what the scene gave the five fields, so the sight distance becomes
    // 7 whatever was set; time alone keeps its scene value.
    heightMultiplier = 2.6f;
    safeDistance = 10.f;
    sightDistance = 7.f;
    hurdleType = 1;
    canRun = false;
}

Animator* EnemyAI::animator() const { return object().getComponentInChildren<Animator>(true); }
PathFollower* EnemyAI::follower() const { return object().getComponent<PathFollower>(); }

void EnemyAI::stopRacer() {
    if (Animator* a = animator()) a->setBool("canRun", false);
    if (PathFollower* f = follower()) f->Pause();
}

void EnemyAI::runRacer() {
    if (Animator* a = animator()) a->setBool("canRun", true);
    if (PathFollower* f = follower()) f->Resume();
}

void EnemyAI::onFrame() {
    scanRays.clear();
    const float h = heightMultiplier;
    const float s = sightDistance;
    // Heights above the racer's position. With h at 2.6 the fan tests 2.6, 2.8, 2.4, 2.2, 2.0 and
    // 1.8, and the low pair 1.2 and 0.8.
    const float fan[] = {h, h + 0.2f, h - 0.2f, h - 0.4f, h - 0.6f, h - 0.8f};
    const float low[] = {h - 1.4f, h - 1.8f};
    const float ground[] = {0.1f};
    // Points into one of the arrays above, so they must stay in scope until the rays are built.
    const float* offsets = nullptr;
    int count = 0;
    float length = 0.f;
    Rule rule = Rule::Marker;
    auto pattern = [&](const float* o, int n, float l, Rule r) {
        offsets = o;
        count = n;
        length = l;
        rule = r;
    };
    switch (hurdleType) {
    case 1:
    case 4: pattern(fan, 6, s, Rule::Marker); break;
    // With a sight distance of 7 this ray is 2.8 long; types 3 and 5 get 4.
    case 2: pattern(ground, 1, s - 4.2f, Rule::Hurdle); break;
    case 3: pattern(fan, 6, s - 3.f, Rule::Marker); break;
    case 5: pattern(low, 2, s - 3.f, Rule::Marker); break;
    case 6: pattern(fan, 6, s, Rule::MarkerThenClear); break;
    default: return;  // any other type scans nothing
    }

    const glm::vec3 p = transform().position();
    const glm::vec3 f = glm::normalize(transform().forward());
    for (int i = 0; i < count; ++i) {
        const glm::vec3 origin = p + glm::vec3(0.f, offsets[i], 0.f);
        scanRays.push_back({origin, origin + f * length, false, false});
    }
    CollisionWorld& rays = world().system<CollisionWorld>();
    std::optional<RayHit> hit;
    for (ScanRay& ray : scanRays) {
        // Nothing moves between the rays of one scan: only the first one looks at the poses.
        RayOptions options;
        options.reusePoses = &ray != &scanRays.front();
        ray.cast = true;
        hit = rays.raycast(ray.origin, f, length, options);
        if (hit) {
            ray.hit = true;
            // The first ray to hit decides alone, so the order of the offsets is their priority.
            break;
        }
    }
    if (showScanRays) {
        // Green whether it hit or not; a hit ray stops where it hit.
        DebugLines& lines = world().system<DebugLines>();
        for (const ScanRay& ray : scanRays)
            if (ray.cast) lines.add(ray.origin, ray.hit ? hit->point : ray.end, Color{0.f, 1.f, 0.f, 1.f});
    }

    // Here a clear path means run and a "Hurdle" means stop; a hit on anything else leaves the
    // racer as it was.
    if (rule == Rule::Hurdle) {
        if (hit) {
            if (hit->object && hit->object->tag() == "Hurdle") stopRacer();
        } else if (raceOn()) {
            runRacer();
        }
        return;
    }
    // The marker rules act on hits only: with nothing ahead the racer keeps its present state.
    if (!hit) return;
    if (hit->object && hit->object->tag() == "Temp" && GameConstant::holderValue == 1) {
        stopRacer();
        return;
    }
    // Running needs a holder value of 0, and then a hit on any object will do. With the value at
    // 1, a hit on something other than "Temp" changes nothing.
    if (GameConstant::holderValue != 0 || !raceOn()) return;
    runRacer();
    if (rule == Rule::MarkerThenClear) startSequence(WaitForHurdleClear(time));
}

Sequence EnemyAI::WaitForHurdleClear(float seconds) {
    co_await waitSeconds(seconds);
    // The race may have ended during the wait, so it is checked again before running.
    if (!raceOn()) co_return;
    runRacer();
}

} // namespace ts

// EnemyAI: the AI racer's driver. Every frame it casts a short stack of parallel rays ahead of
// the racer, picked by hurdleType, and from the first hit decides whether the racer's path
// follower runs or is held. With a hurdle inside a holder zone (GameConstant::holderValue 1) it
// waits at the "Temp" marker in front of that hurdle; hurdle type 2 looks low for "Hurdle"
// objects instead.
//
// Lives on the AI racer's scene object (tag "AI", named "AI Player One"), which must carry a
// path follower and an animator with the "canRun" flag (on it or below it). Stops act at any
// time; runs only while the race is on (started and not finished).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldLocal.hpp"

#include <glm/glm.hpp>
#include <vector>

namespace ts {

class Animator;
class PathFollower;
template <class T> class Schema;

class EnemyAI : public Component {
public:
    // One ray of this frame's scan pattern, for a debug renderer's green lines.
    struct ScanRay {
        glm::vec3 origin{0.f};
        glm::vec3 end{0.f};  // origin + forward x length, hit or not
        bool cast = false;   // rays after the first hit are drawn but not cast
        bool hit = false;
    };

    float heightMultiplier = 2.6f;
    float safeDistance = 10.f;
    float time = 0.f;  // delay of the hurdle-clear sequence of type 6, seconds
    float sightDistance = 30.f;
    int hurdleType = 1;
    bool canRun = false;

    // The rays of the last scan, rebuilt every frame. A renderer draws them while the flag is on.
    std::vector<ScanRay> scanRays;
    static inline WorldLocal<bool> showScanRays{false};

    static void describe(Schema<EnemyAI>& s);
    void onFirstFrame() override;
    void onFrame() override;

    // Runs the racer `seconds` of scaled game time from now, unless the race has finished by then.
    Sequence WaitForHurdleClear(float seconds);

private:
    enum class Rule { Marker, MarkerThenClear, Hurdle };

    Animator* animator() const;
    PathFollower* follower() const;
    void stopRacer();
    void runRacer();
};

} // namespace ts

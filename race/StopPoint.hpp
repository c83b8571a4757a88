// StopPoint: a trigger on the AI racer's track that, by chance (11 rolls in 16), holds the AI
// racer for 1 to 3 seconds and then lets it run. It switches its own box collider off on every
// entry: after a hold it is armed again 0.5 s after the release; after a roll that lets the racer
// through, or when the race finished during the hold, it stays off for the rest of the scene.
//
// Its scene object must carry the box collider that is its trigger volume. The entering racer
// must carry a path follower, and an animator (on it or below it).
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class Animator;
class PathFollower;
template <class T> class Schema;

class StopPoint : public Component {
public:
    Ref<PathFollower> tempObj;  // the AI racer that entered last
    Ref<Animator> tempAnim;
    int tempInt = 0;            // the last roll, 0..15

    static void describe(Schema<StopPoint>& s);
    void onTriggerEnter(Collider& other) override;

    // Started only by the entry that holds the racer.
    Sequence WaitBeforeStartAgain();

private:
    void setArmed(bool armed);
};

} // namespace ts

// UIManager: the race progress bar. On its first frame it measures the straight-line distance
// from startPosition to endPosition; each frame the bar's fill eases (5 x frame time of the gap,
// at most all of it) towards how much of that distance the player's racer has covered: 0 at the
// start distance or farther, 1 at the end.
//
// startPosition and endPosition must stand apart; while they do not, the bar is left alone.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class Image;
template <class T> class Schema;

class UIManager : public Component {
public:
    Ref<SceneObject> startPosition;
    Ref<SceneObject> endPosition;
    Ref<SceneObject> player;
    float distanceLeft = 0.f;
    float entireDistance = 0.f;
    Ref<Image> progressionBarPlayer;
    float lastValue = 0.f;  // the last target, 0..1

    static void describe(Schema<UIManager>& s);
    void onFirstFrame() override;
    void onFrame() override;
};

} // namespace ts

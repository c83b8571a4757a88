// FlyBalloon: the take-off balloon scene, on the balloon's scene object (whose animator, off
// until then, is the balloon's rise). On its first frame it shows the winner's figure, entry
// GameConstant::playerWinValue - 1 of `players` (0 the player's, 1 the AI's); once the race has
// finished that figure walks to its point of `movePoints`, and from the frame it stands within
// 0.1 of it the balloon's animator is on.
//
// Activate it only after the race result is stored: the first frame reads playerWinValue. A
// value with no entry in both arrays leaves the scene as it is.
#pragma once

#include "engine/core/Component.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class FlyBalloon : public Component {
public:
    std::vector<Ref<SceneObject>> players;
    std::vector<Ref<SceneObject>> movePoints;

    static constexpr float kArrived = 0.1f;   // world units
    static constexpr float kWalkSpeed = 1.f;  // world units per second

    static void describe(Schema<FlyBalloon>& s);
    void onFirstFrame() override;
    void onFrame() override;

private:
    // The winner's index into both arrays, or -1 when either has no such entry.
    int winner() const;
};

} // namespace ts

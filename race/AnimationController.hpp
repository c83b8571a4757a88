// AnimationController: holds the animators of the selectable characters, one per character
// index. GameWinAnimation (bound by the scene) stops the chosen character's run animation.
// On creation it registers itself in `instance` and copies "currentSelectedPlayer" into
// GameConstant::playerIndex.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"

#include <vector>

namespace ts {

class Animator;
template <class T> class Schema;

class AnimationController : public Component {
public:
    static inline WorldRef<AnimationController> instance;  // the last one created
    std::vector<Ref<Animator>> playerAnim;

    static void describe(Schema<AnimationController>& s);
    void onCreate() override;

    void GameWinAnimation();
};

} // namespace ts

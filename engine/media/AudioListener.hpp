// AudioListener: marks the object whose transform is the ears of the scene (usually the
// camera). The mixer hands the first running one to the sound device; with none, sounds are
// heard unplaced.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace ts

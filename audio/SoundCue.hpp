// SoundCue: a sound of the long-lived SoundManager, asked for by the scene: when this object
// becomes active (a panel showing, the race scene starting) or through the bound call Play.
// It goes through SoundManager::_SoundManager, so it reaches the manager kept from the menu
// and not the race scene's own copy, which removes itself. Without a manager it is silent.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class SoundCue : public Component {
public:
    enum class Cue { MainMenuMusic = 0, GameplayMusic = 1, ButtonClick = 2, LevelComplete = 3, LevelFailed = 4 };

    Cue cue = Cue::ButtonClick;
    float volume = -1.f;  // for the music cues: the music volume to set (below 0: keep it)
    bool playOnEnable = true;

    static void describe(Schema<SoundCue>& s);
    void onEnable() override;
    void Play();
};

} // namespace ts

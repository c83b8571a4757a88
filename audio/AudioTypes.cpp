/*
 * Ties the names used in scene files to the audio components and their enumerations.
 */
#include "audio/AudioTypes.hpp"

#include "audio/GameSoundManager.hpp"
#include "audio/SoundCue.hpp"
#include "audio/SoundManager.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void registerAudioTypes() {
    // The pairs repeat the enumerators and values declared in the header, so a new enumerator
    // needs its pair here too.
    registerEnum<GameSoundManager::NameOfSounds>(
        "GameSoundManager.NameOfSounds", {{"Button", 0}, {"MainMenu", 1}, {"GamePlay", 2}, {"LevelComplete", 3}, {"LevelFail", 4}});
    registerComponent<SoundManager>("SoundManager");
    registerComponent<GameSoundManager>("GameSoundManager");
    registerEnum<SoundCue::Cue>("SoundCue.Cue", {{"MainMenuMusic", 0}, {"GameplayMusic", 1}, {"ButtonClick", 2}, {"LevelComplete", 3}, {"LevelFailed", 4}});
    registerComponent<SoundCue>("SoundCue");
}

} // namespace ts

/*
 * Passes the chosen cue on to the registered SoundManager, either on enabling or when the bound
 * Play is called.
 */
#include "audio/SoundCue.hpp"

#include "audio/SoundManager.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void SoundCue::describe(Schema<SoundCue>& s) {
    s.field("cue", &SoundCue::cue).field("volume", &SoundCue::volume).field("playOnEnable", &SoundCue::playOnEnable).op("Play", &SoundCue::Play);
}

void SoundCue::onEnable() {
    if (playOnEnable) Play();
}

void SoundCue::Play() {
    SoundManager* m = SoundManager::_SoundManager.get();
    if (!m) return;
    switch (cue) {
    // A volume of 0 still counts as one to set and mutes the music; the default of -1 takes the
    // overload that leaves the source's volume alone.
    case Cue::MainMenuMusic: volume >= 0.f ? m->playMainMenuSounds(volume) : m->playMainMenuSounds(); break;
    case Cue::GameplayMusic: volume >= 0.f ? m->playGameplaySounds(volume) : m->playGameplaySounds(); break;
    case Cue::ButtonClick: m->playButtonClickSound(); break;
    case Cue::LevelComplete: m->playLevelCompleteSound(); break;
    case Cue::LevelFailed: m->playLevelFailedSound(); break;
    }
}

} // namespace ts

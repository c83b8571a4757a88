/*
 * Turns a sound's number into a clip on one of two sources. The static PlaySound finds the enabled
 * instance and picks clip and looping; playSound and playMusic differ just in the source they hand
 * to playThrough, which does the work.
 */
#include "audio/GameSoundManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void GameSoundManager::describe(Schema<GameSoundManager>& s) {
    s.field("button", &GameSoundManager::button)
        .field("MainMenu", &GameSoundManager::MainMenu)
        .field("GamePlay", &GameSoundManager::GamePlay)
        .field("LevelComplete", &GameSoundManager::LevelComplete)
        .field("LevelFail", &GameSoundManager::LevelFail)
        .field("soundSource", &GameSoundManager::soundSource)
        .field("musicSource", &GameSoundManager::musicSource)
        .op("PlaySound", &GameSoundManager::PlaySoundByIndex);
}

void GameSoundManager::onEnable() { Instance = this; }

void GameSoundManager::PlaySound(NameOfSounds id) {
    GameSoundManager* m = Instance.get();
    if (!m) {
        Log::error("GameSoundManager.PlaySound: no instance was enabled in this scene");
        return;
    }
    // The jingles use musicSource without looping, so they replace the music, and nothing here
    // starts it again: after LevelFail, a new MainMenu or GamePlay request is needed.
    switch (id) {
    case NameOfSounds::Button: m->playSound(m->button, 1.f, false); break;
    case NameOfSounds::MainMenu: m->playMusic(m->MainMenu, 1.f, true); break;
    case NameOfSounds::GamePlay: m->playMusic(m->GamePlay, 1.f, true); break;
    case NameOfSounds::LevelComplete: m->playMusic(m->LevelComplete, 1.f, false); break;
    case NameOfSounds::LevelFail: m->playMusic(m->LevelFail, 1.f, false); break;
    }
}

void GameSoundManager::playThrough(const Ref<AudioSource>& source, const std::string& sound, float volume, bool isLoop) {
    if (!source) {
        Log::error("GameSoundManager: a source is not set");
        return;
    }
    // The source is shared by several sounds, so each start sets clip, volume and loop anew;
    // GamePlay after LevelComplete must turn looping back on.
    source->setClip(sound);
    source->setVolume(volume);
    source->setLoop(isLoop);
    source->play();
}

void GameSoundManager::playSound(const std::string& sound, float volume, bool isLoop) { playThrough(soundSource, sound, volume, isLoop); }

void GameSoundManager::playMusic(const std::string& sound, float volume, bool isLoop) { playThrough(musicSource, sound, volume, isLoop); }

} // namespace ts

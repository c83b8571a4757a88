/*
 * Plays named clips on three audio sources: looping music, clicks and the level-end jingles.
 * onCreate settles which instance stays and then sets the sources' flags through
 * verifyAudioSources. The play methods all go through playOn, which gives the source its clip and
 * starts it. Saved volumes are read from the key-value store when sfxVolume or changeVolume is
 * called, not by the play methods.
 */
#include "audio/SoundManager.hpp"

#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

void SoundManager::describe(Schema<SoundManager>& s) {
    // Two op names are registered twice, once per overload; the casts are needed because the bare
    // member name would be ambiguous.
    s.field("mainMenuSound", &SoundManager::mainMenuSound)
        .field("gamePlaySound", &SoundManager::gamePlaySound)
        .field("buttonClick", &SoundManager::buttonClick)
        .field("levelFailed", &SoundManager::levelFailed)
        .field("levelComplete", &SoundManager::levelComplete)
        .field("musicSource", &SoundManager::musicSource)
        .field("sfxSource", &SoundManager::sfxSource)
        .field("levelFail_CompleteSource", &SoundManager::levelFail_CompleteSource)
        .field("CurrentAudioListener", &SoundManager::CurrentAudioListener)
        .op("sfxVolume", &SoundManager::sfxVolume)
        .op("changeVolume", &SoundManager::changeVolume)
        .op("verifyAudioSources", &SoundManager::verifyAudioSources)
        .op("playMainMenuSounds", static_cast<void (SoundManager::*)()>(&SoundManager::playMainMenuSounds))
        .op("playMainMenuSounds", static_cast<void (SoundManager::*)(float)>(&SoundManager::playMainMenuSounds))
        .op("playGameplaySounds", static_cast<void (SoundManager::*)()>(&SoundManager::playGameplaySounds))
        .op("playGameplaySounds", static_cast<void (SoundManager::*)(float)>(&SoundManager::playGameplaySounds))
        .op("playButtonClickSound", &SoundManager::playButtonClickSound)
        .op("playLevelFailedSound", &SoundManager::playLevelFailedSound)
        .op("playLevelCompleteSound", &SoundManager::playLevelCompleteSound);
}

void SoundManager::validate(Validation& v) const {
    const std::pair<const char*, const std::string*> clips[] = {{"mainMenuSound", &mainMenuSound},
                                                                {"gamePlaySound", &gamePlaySound},
                                                                {"buttonClick", &buttonClick},
                                                                {"levelFailed", &levelFailed},
                                                                {"levelComplete", &levelComplete}};
    // An empty name is accepted; a name the library lacks is reported under its own field.
    for (const auto& [field, clip] : clips)
        if (!clip->empty() && !AudioClipLibrary::global().has(*clip)) v.error(field, "no clip named \"" + *clip + "\"");
    // One error covers all three sources, filed under musicSource whichever is missing.
    if (!musicSource || !sfxSource || !levelFail_CompleteSource) v.error("musicSource", "the three sources must be set");
}

void SoundManager::onCreate() {
    if (_SoundManager) {
        // A copy leaves with its own object only. Keeping it would keep its root, which may be
        // one of its scene's objects, across every load to come.
        world().destroy(object());
        // Without this return the copy would replace _SoundManager and be kept across loads as
        // well.
        return;
    }
    _SoundManager = this;
    world().keepAcrossLoads(object());
    verifyAudioSources();
}

// Skips sources that are not set and only sets flags, so calling it again changes nothing further.
void SoundManager::verifyAudioSources() {
    if (musicSource) {
        musicSource->setPlayOnCreate(false);
        musicSource->setLoop(true);
    }
    if (sfxSource) {
        sfxSource->setPlayOnCreate(false);
        sfxSource->setLoop(false);
    }
    if (levelFail_CompleteSource) {
        levelFail_CompleteSource->setPlayOnCreate(false);
        levelFail_CompleteSource->setLoop(false);
    }
}

void SoundManager::sfxVolume() {
    // Reaches sfxSource only; the jingle source keeps its own volume.
    if (sfxSource) sfxSource->setVolume(world().store().readFloat(SavedKeys::SFXVol, 1.f));
}

// Sets the mixer's volume, leaving each source's own volume as it was.
void SoundManager::changeVolume() { world().system<AudioMixer>().setVolume(world().store().readFloat(SavedKeys::Vol, 1.f)); }

void SoundManager::playOn(const Ref<AudioSource>& source, const std::string& clip) {
    // A source that is not set is logged and skipped, so callers carry on normally.
    if (!source) {
        Log::error("SoundManager: a source is not set");
        return;
    }
    source->setClip(clip);
    source->play();
}

void SoundManager::playMainMenuSounds() { playOn(musicSource, mainMenuSound); }

void SoundManager::playMainMenuSounds(float temp) {
    playOn(musicSource, mainMenuSound);
    // Tested again because playOn also returns when the source is missing. The volume stays on the
    // source: after playMainMenuSounds(0.3f), playGameplaySounds() without an argument still plays
    // at 0.3.
    if (musicSource) musicSource->setVolume(temp);
}

void SoundManager::playGameplaySounds() { playOn(musicSource, gamePlaySound); }

void SoundManager::playGameplaySounds(float temp) {
    playOn(musicSource, gamePlaySound);
    if (musicSource) musicSource->setVolume(temp);
}

void SoundManager::playButtonClickSound() { playOn(sfxSource, buttonClick); }

// Both jingles share one source, so starting one replaces the other's clip while musicSource is
// left alone.
void SoundManager::playLevelFailedSound() { playOn(levelFail_CompleteSource, levelFailed); }

void SoundManager::playLevelCompleteSound() { playOn(levelFail_CompleteSource, levelComplete); }

} // namespace ts

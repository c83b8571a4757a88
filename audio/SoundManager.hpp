// SoundManager: the long-lived music and effects of the menus and the race. The first instance
// of the run registers in _SoundManager and survives scene loads, so the music keeps playing
// from the menu into the race; a later copy destroys its own object. Clips are named by their
// AudioClipLibrary names.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/media/AudioSource.hpp"

#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

class SoundManager : public Component {
public:
    std::string mainMenuSound;
    std::string gamePlaySound;
    std::string buttonClick;
    std::string levelFailed;
    std::string levelComplete;
    Ref<AudioSource> musicSource;               // looping
    Ref<AudioSource> sfxSource;                 // clicks
    Ref<AudioSource> levelFail_CompleteSource;  // jingles, beside the music
    Ref<AudioListener> CurrentAudioListener;    // nothing reads it
    static inline WorldRef<SoundManager> _SoundManager;

    static void describe(Schema<SoundManager>& s);
    void validate(Validation& v) const;
    void onCreate() override;

    void sfxVolume();
    void changeVolume();
    void verifyAudioSources();
    void playMainMenuSounds();
    void playMainMenuSounds(float temp);
    void playGameplaySounds();
    void playGameplaySounds(float temp);
    void playButtonClickSound();
    void playLevelFailedSound();
    void playLevelCompleteSound();

private:
    static void playOn(const Ref<AudioSource>& source, const std::string& clip);
};

} // namespace ts

// GameSoundManager: the per-scene sounds of the alternative menu, played by name through the
// static PlaySound. Instance is the latest enabled one; nothing clears it when disabled, and
// after a scene change it reads as not set once its object is gone.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/AudioSource.hpp"

#include <string>

namespace ts {

template <class T> class Schema;

class GameSoundManager : public Component {
public:
    enum class NameOfSounds { Button = 0, MainMenu = 1, GamePlay = 2, LevelComplete = 3, LevelFail = 4 };

    std::string button;
    std::string MainMenu;
    std::string GamePlay;
    std::string LevelComplete;
    std::string LevelFail;
    Ref<AudioSource> soundSource;
    Ref<AudioSource> musicSource;  // music, and the two jingles in its place
    static inline WorldRef<GameSoundManager> Instance;

    static void describe(Schema<GameSoundManager>& s);
    void onEnable() override;

    // Any value outside the enumeration plays nothing.
    static void PlaySound(NameOfSounds id);
    void playSound(const std::string& sound, float volume, bool isLoop);
    void playMusic(const std::string& sound, float volume, bool isLoop);
    // For bound calls: PlaySound with the enumeration's integer value.
    void PlaySoundByIndex(int id) { PlaySound(NameOfSounds(id)); }

private:
    static void playThrough(const Ref<AudioSource>& source, const std::string& sound, float volume, bool isLoop);
};

} // namespace ts

// What the fuzz targets share: the game's types and content registered once and a quiet log.
// The pictures and sounds are known by name only: drawing them all takes a minute under the
// sanitizers.
#pragma once

#include "app/Game.hpp"
#include "audio/SynthesizedClips.hpp"
#include "core/GameConstant.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "menus/GeneratedPictures.hpp"
#include "race/RaceAnimations.hpp"
#include "race/RaceMeshes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ts::fuzz {

inline void quietLog() { Log::setEcho(Log::Echo::None); }

inline void setUpOnce() {
    static const bool done = [] {
        Log::setEcho(Log::Echo::None);
        Game::registerComponentTypes();
        for (const std::string& name : GeneratedPictures::names()) PictureLibrary::global().add({name, 64, 64});
        for (const std::string& name : SynthesizedClips::names())
            AudioClipLibrary::global().add({name, 1.0, SynthesizedClips::loops(name)});
        // Models and animations cost nothing until used.
        registerRaceMeshes();
        registerRaceAnimations();
        return true;
    }();
    (void)done;
}

inline std::string text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

} // namespace ts::fuzz

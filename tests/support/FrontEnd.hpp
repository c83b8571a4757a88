// For the front end's tests on the shipped scenes: a new process's statics, and the objects of
// the scene by path whether they are shown or not.
#pragma once

#include "ads/AdsManager.hpp"
#include "app/Game.hpp"
#include "audio/GameSoundManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/runtime/World.hpp"
#include "menus/MainMenuScriptHandler.hpp"

#include <stdexcept>
#include <string>

namespace ts::test {

// The game's types registered (its statics live in each world: a new one starts fresh).
inline void freshRun() {
    Game::registerTypes();
}

// The object at "Root/Child/...", shown or not (World::find sees only the shown ones).
inline SceneObject& objectAt(World& world, const std::string& path) {
    const std::size_t slash = path.find('/');
    SceneObject* o = nullptr;
    for (const auto& r : world.roots())
        if (r->name() == path.substr(0, slash) && !r->markedForDestroy())
            o = slash == std::string::npos ? r.get() : r->findChild(path.substr(slash + 1));
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

} // namespace ts::test

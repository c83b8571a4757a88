/*
 * Finds the first race or timed controller in a scene file's JSON and takes the level and
 * character counts from the lengths of its arrays. read() does this for a given path. count()
 * looks up the race scene's file, runs read() on it and accepts nothing but a race; its two
 * outputs are written on success alone.
 */
#include "app/RaceContent.hpp"

#include "engine/runtime/SceneManager.hpp"
#include "engine/scene/JsonText.hpp"

#include <vector>

namespace ts {

bool RaceContent::read(const std::string& path, Scene& scene, std::string& why) {
    Json doc;
    if (!JsonText::readFile(path, doc, why)) return false;
    // Reset after the file has parsed: a failed read leaves the caller's scene as it was, and a
    // scene without a controller comes back true with Neither and zero counts.
    scene = Scene{};
    // The objects of the scene, walked without recursion; the first controller tells.
    std::vector<const Json*> open;
    if (doc.is_object())
        if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
            for (const Json& o : *objects) open.push_back(&o);
    // Objects are taken from the back, so the last one goes first: with roots A and B, B and
    // everything below it is searched before A. This order decides which controller counts if a
    // scene holds two.
    while (!open.empty()) {
        const Json& o = *open.back();
        open.pop_back();
        if (!o.is_object()) continue;
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
            for (const Json& c : *comps) {
                if (!c.is_object()) continue;
                const Json type = c.value("type", Json());
                if (type != "GamePlay" && type != "GameplayScript_Handler") continue;
                const Json fields = c.value("fields", Json::object());
                // An array of three entries gives 3; a field that is absent or not an array gives
                // 0 rather than an error.
                auto length = [&](const char* name) {
                    auto it = fields.is_object() ? fields.find(name) : fields.end();
                    return it != fields.end() && it->is_array() ? int(it->size()) : 0;
                };
                if (type == "GamePlay") {
                    scene.plays = Plays::Race;
                    scene.levels = length("levels");
                    scene.characters = length("player");
                } else {
                    scene.plays = Plays::Timed;
                    scene.levels = length("Levels");
                }
                return true;
            }
        }
        if (auto children = o.find("children"); children != o.end() && children->is_array())
            for (const Json& ch : *children) open.push_back(&ch);
    }
    return true;
}

bool RaceContent::count(const SceneManager& scenes, int& levels, int& characters, std::string& why) {
    const std::string file = scenes.fileOf(scenes.indexOf(kSceneName));
    if (file.empty()) {
        why = std::string("the content has no race scene (\"") + kSceneName + "\")";
        return false;
    }
    Scene scene;
    if (!read(scenes.contentPath(file), scene, why)) {
        why = file + ": " + why;
        return false;
    }
    if (scene.plays != Plays::Race) {
        why = file + ": no race controller (GamePlay) to count levels and characters from";
        return false;
    }
    levels = scene.levels;
    characters = scene.characters;
    return true;
}

} // namespace ts

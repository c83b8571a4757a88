/*
 * Finds the race controller in the race scene's JSON and takes the lengths of two of its arrays as
 * the counts. The scene's object tree is searched through a stack of pointers into the parsed
 * document, which therefore has to stay unchanged during the walk. On false, why holds the reason
 * and both counts are left as they were.
 */
#include "app/RaceContent.hpp"

#include "engine/scene/JsonText.hpp"
#include "engine/scene/SceneManager.hpp"

#include <vector>

namespace ts {

bool RaceContent::count(const SceneManager& scenes, int& levels, int& characters, std::string& why) {
    constexpr int kRaceScene = 2;
    const std::string file = scenes.fileOf(kRaceScene);
    if (file.empty()) {
        why = "the content has no race scene (scene 2)";
        return false;
    }
    Json doc;
    if (!JsonText::readFile(scenes.contentPath(file), doc, why)) {
        why = file + ": " + why;
        return false;
    }
    // The objects of the scene, walked without recursion; the first race controller counts.
    std::vector<const Json*> open;
    if (doc.is_object())
        if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
            for (const Json& o : *objects) open.push_back(&o);
    // The stack hands out the newest entry first: of two root objects A and B, B and all below it
    // are searched before A. With several controllers, this order decides which one counts.
    while (!open.empty()) {
        const Json& o = *open.back();
        open.pop_back();
        if (!o.is_object()) continue;
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
            for (const Json& c : *comps) {
                if (!c.is_object() || c.value("type", Json()) != "GamePlay") continue;
                const Json fields = c.value("fields", Json::object());
                // A missing field or one that is no array counts as 0, and the call still
                // succeeds, so true does not promise counts above zero.
                auto length = [&](const char* name) {
                    auto it = fields.find(name);
                    return it != fields.end() && it->is_array() ? int(it->size()) : 0;
                };
                levels = length("levels");
                characters = length("player");
                return true;
            }
        }
        if (auto children = o.find("children"); children != o.end() && children->is_array())
            for (const Json& ch : *children) open.push_back(&ch);
    }
    why = file + ": no race controller (GamePlay) to count levels and characters from";
    return false;
}

} // namespace ts

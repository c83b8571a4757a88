// A level as the content tool writes it, raced: the input is one level's object with its content
// inline (the components and children of a part file in content/scenes/Race/, under the
// level's name), which the loader builds as it builds a part. It takes the place of the levels
// of the shipped race scene, and the race driver plays it for a while.
#include "fuzz/FuzzSupport.hpp"

#include "app/RaceDriver.hpp"
#include "core/SavedKeys.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <cstdlib>

using namespace ts;

namespace {

// True for a reference into a level other than the first ("@Levels/Level7/...").
bool namesAnotherLevel(const Json& j) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        return s.starts_with("@Levels/Level") && !s.starts_with("@Levels/Level0/") && !s.starts_with("@Levels/Level0#") &&
               s != "@Levels/Level0";
    }
    if (j.is_object() || j.is_array())
        for (const Json& v : j)
            if (namesAnotherLevel(v)) return true;
    return false;
}

void dropOtherLevels(Json& j) {
    if (j.is_array()) {
        Json kept = Json::array();
        for (Json& v : j)
            if (!namesAnotherLevel(v)) kept.push_back(std::move(v));
        j = std::move(kept);
    }
    if (j.is_object() || j.is_array())
        for (Json& v : j) dropOtherLevels(v);
}

// The shipped race scene with one level, whose object the input replaces.
const Json& raceWithOneLevel() {
    static const Json scene = [] {
        Json doc;
        std::string why;
        if (!JsonText::readFile(std::string(TAPSTRIDE_FUZZ_CONTENT_DIR) + "/scenes/Race.json", doc, why)) std::abort();
        for (Json& root : doc["objects"])
            if (root.value("name", "") == "Levels") root["children"] = Json::array({Json::object()});
        dropOtherLevels(doc);
        return doc;
    }();
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUpOnce();
    const Json& skeleton = raceWithOneLevel();
    Json level;
    std::string why;
    if (!JsonText::parse(fuzz::text(data, size), level, why) || !level.is_object()) return 0;
    level["name"] = "Level0";
    Json scene = skeleton;
    for (Json& root : scene["objects"])
        if (root.value("name", "") == "Levels") root["children"] = Json::array({std::move(level)});

    World world;
    world.scenes().setContentRoot(TAPSTRIDE_FUZZ_CONTENT_DIR);
    world.store().writeInt(SavedKeys::SelectedLevel, 0);
    SceneBuild build(world, "level.json",
                     [&world](const std::string& f, std::vector<std::string>& e) { return world.scenes().templateRoot(f, e); });
    build.startJson(std::move(scene));
    build.finish();
    if (!build.ok()) return 0;
    for (auto& root : build.takeRoots()) world.attach(std::move(root));
    RaceDriver driver(world, RaceDriver::Style::Careful);
    world.setInputSource(&driver);
    // The count-down, then some seconds of the race.
    for (int frame = 0; frame < 600 && !driver.resultShown(); ++frame) world.runFrame();
    return 0;
}

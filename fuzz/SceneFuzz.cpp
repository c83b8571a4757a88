// The scene and template loader on any text: parse within the limits, build, attach what built,
// and run a few frames of it. Templates come from the shipped content folder.
#include "fuzz/FuzzSupport.hpp"

#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/JsonText.hpp"
#include "engine/scene/SceneBuild.hpp"

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUpOnce();
    Json doc;
    std::string why;
    if (!JsonText::parse(fuzz::text(data, size), doc, why)) return 0;
    World world;
    world.scenes().setContentRoot(TAPSTRIDE_FUZZ_CONTENT_DIR);
    SceneBuild build(world, "fuzz.json",
                     [&world](const std::string& f, std::vector<std::string>& e) { return world.scenes().templateRoot(f, e); });
    build.startJson(std::move(doc));
    build.finish();
    for (auto& root : build.takeRoots()) world.attach(std::move(root));
    world.runFrames(3);
    return 0;
}

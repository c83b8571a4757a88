// Renderer components in the world: the running list the window draws from, and what a scene
// file may say about them.
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderTypes.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/SceneBuild.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ts;

namespace {

// Puts MeshRenderer components in a World and follows them in and out of the MeshRendererList
// system, then gives small JSON scenes to SceneBuild and reads back the errors. The list holds
// addresses, so this helper compares pointers, and a renderer counts as running exactly while its
// own address is in the list.
bool listed(World& w, MeshRenderer& r) {
    const auto& items = w.system<MeshRendererList>().items;
    return std::find(items.begin(), items.end(), &r) != items.end();
}

// The template resolver answers null to every request, which is enough because the scenes here use
// no templates. The built roots are not taken, so only the errors come out.
std::vector<std::string> buildErrors(World& w, const char* json) {
    SceneBuild build(w, "test.json", [](const std::string&, std::vector<std::string>&) { return nullptr; });
    build.startJson(Json::parse(json));
    build.finish();
    return build.errors();
}

} // namespace

TEST(MeshRenderer, ListedExactlyWhileRunning) {
    World w;
    SceneObject& parent = w.createObject("parent");
    auto& a = w.createObject("a", &parent).addComponent<MeshRenderer>();
    auto& b = w.createObject("b").addComponent<MeshRenderer>();
    auto& c = w.createObject("c").addComponent<MeshRenderer>();
    EXPECT_TRUE(listed(w, a) && listed(w, b) && listed(w, c));

    parent.setActive(false);  // through the parent
    EXPECT_FALSE(listed(w, a));
    b.setEnabled(false);
    EXPECT_FALSE(listed(w, b));
    EXPECT_TRUE(listed(w, c));  // the others' removal kept it
    parent.setActive(true);
    b.setEnabled(true);
    EXPECT_TRUE(listed(w, a) && listed(w, b));

    // The object goes away during the frame that follows, so c must not be used after runFrame().
    w.destroy(c.object());
    w.runFrame();
    // Two means a and b once each. A second entry left by switching them back on would give more,
    // which listed() cannot notice.
    EXPECT_EQ(w.system<MeshRendererList>().items.size(), 2u);
    EXPECT_TRUE(listed(w, a) && listed(w, b));
}

TEST(MeshRenderer, SceneFilesNameKnownMeshesAndSensibleSettings) {
    registerRenderTypes();
    struct Case {
        const char* components;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {R"([{"type": "MeshRenderer", "fields": {"mesh": "test-figure", "color": "#ff8000", "castShadow": true}}])", ""},
        {R"([{"type": "MeshRenderer", "fields": {"mesh": "teapot"}}])", "no mesh named \"teapot\""},
        {R"([{"type": "Light", "fields": {"color": [1, 0.9, 0.8], "intensity": 1.2}}])", ""},
        {R"([{"type": "Light", "fields": {"intensity": -1}}])", "intensity"},
        {R"([{"type": "RenderSettings", "fields": {"skyColor": "#88ccff", "fogStart": 10, "fogEnd": 50, "ambient": [0.4, 0.4, 0.5]}}])", ""},
        {R"([{"type": "RenderSettings", "fields": {"fogStart": 50, "fogEnd": 50}}])", "fogEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        World w;
        const std::string json = std::string(R"({"objects": [{"name": "A", "components": )") + c.components + "}]}";
        const auto errors = buildErrors(w, json.c_str());
        // An empty error text marks a scene that has to load.
        if (!*c.error) {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // Exactly one error, so a single bad field must not set off others; it also makes
        // errors[0] valid below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

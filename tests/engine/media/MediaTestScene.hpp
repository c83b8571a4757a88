// Builds a scene from inline JSON, for the media tests: errors, or the attached roots.
#pragma once

#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/SceneBuild.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ts::test {

inline std::vector<std::string> sceneErrors(World& w, const std::string& json) {
    SceneBuild b(w, "inline.json", [&w](const std::string& f, std::vector<std::string>& e) { return w.scenes().templateRoot(f, e); });
    b.startJson(Json::parse(json));
    b.finish();
    return b.errors();
}

// Builds and attaches; the scene must load.
inline std::vector<SceneObject*> loadScene(World& w, const std::string& json) {
    SceneBuild b(w, "inline.json", [&w](const std::string& f, std::vector<std::string>& e) { return w.scenes().templateRoot(f, e); });
    b.startJson(Json::parse(json));
    b.finish();
    EXPECT_TRUE(b.errors().empty()) << (b.errors().empty() ? "" : b.errors().front());
    std::vector<SceneObject*> out;
    for (auto& r : b.takeRoots()) out.push_back(&w.attach(std::move(r)));
    return out;
}

} // namespace ts::test

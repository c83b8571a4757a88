// Helpers shared by the motion tests: loading a scene document, comparing vectors.
#pragma once

#include "engine/motion/MotionTypes.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/SceneBuild.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ts::test {

struct MotionScene {
    std::vector<std::string> errors;
    std::vector<SceneObject*> roots;  // attached, only when there were no errors
};

// Builds `json` (a scene document) and attaches its roots when it has no errors.
inline MotionScene loadMotionScene(World& w, const std::string& json) {
    registerMotionTypes();
    SceneBuild b(w, "motion.json", [&w](const std::string& f, std::vector<std::string>& e) { return w.scenes().templateRoot(f, e); });
    b.startJson(Json::parse(json));
    b.finish();
    MotionScene out;
    out.errors = b.errors();
    for (auto& r : b.takeRoots()) out.roots.push_back(&w.attach(std::move(r)));
    return out;
}

// One object "Hero" with an Animator of these fields (a JSON object) loads, or fails with one
// error that holds `error`.
inline void expectAnimatorLoads(const std::string& fields, const char* error) {
    SCOPED_TRACE(fields);
    World w;
    MotionScene s = loadMotionScene(w, R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": )" + fields + "}]}]}");
    if (!error) {
        EXPECT_TRUE(s.errors.empty()) << s.errors.front();
    } else {
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_NE(s.errors[0].find(error), std::string::npos) << s.errors[0];
    }
}

inline ::testing::AssertionResult near3(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << eps
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace ts::test

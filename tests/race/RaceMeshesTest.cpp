// The race's models: well formed, closed, facing outward, standing where their header says,
// and their parts of fixed colour out of the renderer's tint.
#include "engine/media/MeshLibrary.hpp"
#include "race/RaceMeshes.hpp"
#include "tests/support/MeshChecks.hpp"

#include <gtest/gtest.h>
#include <string>

using namespace ts;
using namespace ts::test;

TEST(RaceMeshes, EveryModelIsWellFormedClosedAndOfTheDocumentedSize) {
    registerRaceMeshes();
    // Models: stand on y = 0, about 1 tall, within a unit footprint.
    const MeshCase cases[] = {
        {"runner", true, {-0.3f, 0.f, -0.2f}, {0.3f, 1.f, 0.2f}, 0.12f},
        {"balloon", true, {-0.31f, 0.f, -0.31f}, {0.31f, 1.f, 0.31f}, 0.05f},
        {"tree", true, {-0.31f, 0.f, -0.31f}, {0.31f, 1.f, 0.31f}, 0.05f},
        {"rock", true, {-0.5f, 0.f, -0.45f}, {0.5f, 0.6f, 0.45f}, 0.12f},
        {"flag", true, {-0.03f, 0.f, -0.03f}, {0.48f, 1.06f, 0.03f}, 0.03f},
        {"arrow", true, {-0.21f, -0.06f, -0.5f}, {0.21f, 0.06f, 0.5f}, 0.02f},
    };
    // The engine's primitives, then every model of the race.
    ASSERT_EQ(std::size(cases) + 6, MeshLibrary::names().size()) << "a model without a case here";
    for (const MeshCase& c : cases) expectMeshCase(c, MeshLibrary::find(c.name), MeshLibrary::find(c.name, MeshDetail::Coarse));
}

TEST(RaceMeshes, ModelsKeepTheirFixedColouredPartsOutOfTheTint) {
    // A runner's head keeps its skin colour whatever the runner's colour: tint.a = 0 there.
    const Mesh& runner = *MeshLibrary::find("runner");
    bool sawHead = false;
    for (const auto& part : runner.parts) {
        if (part.name != "head") continue;
        sawHead = true;
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i)
            EXPECT_EQ(runner.tints[runner.indices[i]].a, 0.f);
    }
    EXPECT_TRUE(sawHead);
    for (const char* part : {"legLeft", "legRight", "body", "armLeft", "armRight"}) {
        bool found = false;
        for (const auto& p : runner.parts) found = found || p.name == part;
        EXPECT_TRUE(found) << part;
    }
}

// The engine's tests run with no content of the game: what they draw or name is their own,
// registered here once before any test.
#include "tests/engine/TestMeshes.hpp"

#include <gtest/gtest.h>

namespace {

class EngineTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ts::test::addTestMeshes(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment);

} // namespace

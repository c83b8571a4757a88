// The game's tests run with what the game registers at start-up, before any test's world: its
// component types, pictures, clips, meshes and animations, and the simulated ad network.
#include "app/Game.hpp"

#include <gtest/gtest.h>

namespace {

class GameTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ts::Game::registerTypes(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GameTestEnvironment);

} // namespace

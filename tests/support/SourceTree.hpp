// The source tree of the game, found from the tests' fixtures folder: its root, and the shipped
// content under it.
#pragma once

#include <filesystem>
#include <string>

namespace ts::test {

inline const std::string kRoot = std::string(TAPSTRIDE_FIXTURES_DIR) + "/../..";
inline const std::filesystem::path kContent = std::filesystem::path(TAPSTRIDE_FIXTURES_DIR) / "../../content";

} // namespace ts::test

// kLabel: the name a scene document built in a test goes by in the loader's errors.
#pragma once

namespace ts::test {

inline constexpr const char* kLabel = "inline.json";

} // namespace ts::test

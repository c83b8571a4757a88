// JsonText: JSON from outside (scene, template and registry files) read within limits.
//
// The nesting is checked on the text before it is parsed: the parsed document is copied and
// walked by recursive code, so a few kB of "[[[[..." must not reach it. Every fault comes back
// as one message with the line and column, numbers too large for a double included.
#pragma once

#include "engine/scene/Schema.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace ts {

class JsonText {
public:
    // Arrays and objects inside one another; the shipped scenes use 13.
    static constexpr int kMaxDepth = 64;
    // A scene, template, part or registry file; the largest shipped is the menu, about 230 kB.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    // False with "line L, column C: reason".
    static bool parse(std::string_view text, Json& out, std::string& why);
    // Reads the file (a regular file within kMaxFileBytes) and parses it; the reason names the file.
    static bool readFile(const std::string& path, Json& out, std::string& why);
};

} // namespace ts

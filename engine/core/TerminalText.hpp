// TerminalText: text from outside made safe to show on a terminal. Control bytes (escape
// sequences, carriage returns, ...) come out as \xNN; line breaks, tabs and UTF-8 stay.
#pragma once

#include <string>
#include <string_view>

namespace ts {

class TerminalText {
public:
    static bool isControl(unsigned char byte) { return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f; }
    static std::string printable(std::string_view text);
};

} // namespace ts

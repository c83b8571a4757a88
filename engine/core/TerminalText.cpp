/*
 * Copies text byte by byte, writing control bytes as hex escapes and passing the rest through.
 */
#include "engine/core/TerminalText.hpp"

namespace ts {

std::string TerminalText::printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte)) {
            shown += c;
            continue;
        }
        // Byte 0x1b splits into 1 and b, giving \x1b.
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xf];
    }
    return shown;
}

} // namespace ts

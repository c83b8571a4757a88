/*
 * Puts itself in place of a stream's buffer and filters each write before passing it to the buffer
 * it replaced. It sets up no put area, so single characters arrive at overflow, which sends them
 * down the same xsputn path as longer runs.
 */
#include "app/TerminalOutput.hpp"

#include "engine/core/TerminalText.hpp"

#include <string_view>

namespace ts {

// rdbuf(this) returns the buffer it replaces, which the destructor puts back.
TerminalOutput::TerminalOutput(std::ostream& stream) : stream_(stream), target_(stream.rdbuf(this)) {}

TerminalOutput::~TerminalOutput() {
    stream_.flush();
    stream_.rdbuf(target_);
}

TerminalOutput::int_type TerminalOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize TerminalOutput::xsputn(const char* text, std::streamsize count) {
    const std::string shown = TerminalText::printable(std::string_view(text, std::size_t(count)));
    const auto wrote = target_->sputn(shown.data(), std::streamsize(shown.size()));
    // Filtering may change the length, so success is reported as the caller's own count.
    return wrote == std::streamsize(shown.size()) ? count : 0;
}

void TerminalOutput::writeControl(std::ostream& stream, std::string_view bytes) {
    stream.flush();
    if (auto* shown = dynamic_cast<TerminalOutput*>(stream.rdbuf())) {
        shown->target_->sputn(bytes.data(), std::streamsize(bytes.size()));
        return;
    }
    stream.write(bytes.data(), std::streamsize(bytes.size()));
}

int TerminalOutput::sync() { return target_->pubsync(); }

} // namespace ts

// TerminalOutput: while it lives, everything written to a stream passes through
// TerminalText::printable on its way out. main() puts the game's standard output and error
// behind it: messages quote arguments, paths and saved values, which may hold escape sequences.
#pragma once

#include <ostream>
#include <streambuf>

namespace ts {

class TerminalOutput : public std::streambuf {
public:
    explicit TerminalOutput(std::ostream& stream);
    ~TerminalOutput() override;
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::ostream& stream_;
    std::streambuf* target_;
};

} // namespace ts

// TerminalOutput: while it lives, everything written to a stream passes through
// TerminalText::printable on its way out. main() puts the game's standard output and error
// behind it: messages quote arguments, paths and saved values, which may hold escape sequences.
// The program's own control bytes (the carriage return that redraws a progress line) go past
// it through writeControl.
#pragma once

#include <ostream>
#include <streambuf>
#include <string_view>

namespace ts {

class TerminalOutput : public std::streambuf {
public:
    explicit TerminalOutput(std::ostream& stream);
    ~TerminalOutput() override;
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // Writes `bytes` as they are, after what the stream holds so far: through to the stream
    // behind a TerminalOutput, straight into any other. Only for bytes the program chose itself,
    // never for text from outside.
    static void writeControl(std::ostream& stream, std::string_view bytes);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::ostream& stream_;
    std::streambuf* target_;
};

} // namespace ts

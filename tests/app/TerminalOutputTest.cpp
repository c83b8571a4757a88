// What reaches the terminal: text from outside with its control bytes shown, the program's own
// control bytes as they are.
#include "app/TerminalOutput.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace ts {
namespace {

TEST(TerminalOutput, EscapesWhatIsWrittenAndKeepsTheProgramsOwnControlBytes) {
    std::ostringstream terminal;
    {
        TerminalOutput shown(terminal);
        terminal << "name \"\x1b[2J\rX\"\n";
        TerminalOutput::writeControl(terminal, "\r");
        terminal << "races 1 of 5" << std::flush;
        TerminalOutput::writeControl(terminal, "\r");
        terminal << "races 2 of 5\t\xc3\xa9" << '\a';
    }
    EXPECT_EQ(terminal.str(), "name \"\\x1b[2J\\x0dX\"\n\rraces 1 of 5\rraces 2 of 5\t\xc3\xa9\\x07");
    // Once it is gone, the stream writes straight through again.
    terminal << '\r';
    TerminalOutput::writeControl(terminal, "\r");
    EXPECT_EQ(terminal.str().substr(terminal.str().size() - 2), "\r\r");
}

} // namespace
} // namespace ts

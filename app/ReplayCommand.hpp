// ReplayCommand: `tapstride replay FILE` plays a recorded run (the binary form of a RunRecord)
// again, in the window or with --headless, and says whether it ends as recorded;
// `tapstride replay --export LEVEL [--mode race|timed] [--out FILE]` writes the saved best run of
// a level (LEVEL from 1, as the game shows it) from the data folder.
//
// Exit codes: 0 the replay ended as recorded (or the best run was written); 1 it parted from the
// record (the message names the first frame where they part), there is no best run to export
// or the store cannot be read; 2 a FILE that is no run this game can replay (too large, cut,
// changed, another version, a level, runner or content it does not have), or bad arguments.
#pragma once

#include <iosfwd>

namespace ts {

struct Options;

class ReplayCommand {
public:
    static int run(const Options& options, std::ostream& out, std::ostream& err);

private:
    static int play(const Options& options, std::ostream& out, std::ostream& err);
    static int exportBest(const Options& options, std::ostream& out, std::ostream& err);
};

} // namespace ts

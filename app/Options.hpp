// Options: what the command line asked for.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ts {

struct Options {
    bool headless = false;
    std::string dataDir;           // empty: the user's data directory
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string appId;             // empty: the build's
    std::string startScene;        // index, name or a .json file; empty: scene 0
    std::optional<long> frames;    // stop after this many frames
    bool fixedStep = false;        // every frame 1/60 s of game time, whatever the wall clock did
    std::string script;
    std::string screenshot;
    bool printLog = false;
    std::string contentDir;        // empty: the build's content folder
    std::string window;            // "WxH"
    int level = 0;                 // 1-based as players count; saved as "SelectedLevel" - 1 (0: keep)
    int character = -1;            // saved as "currentSelectedPlayer" before the start (-1: keep)
    std::string drive;             // careful | careless | idle: the race driver plays
    bool hints = false;            // the careful driver's hint after each frame, for the page's tests
    bool debugRays = false;        // draw the AI racer's scan rays
    std::string ads;               // settings of the simulated ad services (AdSettings)
    std::optional<std::string> ghost;  // a friend's run to race against, as a challenge code (ChallengeCode)

    // The save subcommand, when given.
    bool save = false;
    std::vector<std::string> saveArgs;
    // The sim subcommand: balance runs of the race.
    bool sim = false;
    int simLevel = -1;
    int simRuns = 3;
    bool simCsv = false;
    int simJobs = 0;          // 0: one per hardware thread
    bool simWorker = false;   // hidden: a worker process of a parallel sim
    bool simProcesses = false;  // race in worker processes rather than threads
    // The validate subcommand: check scene files and exit.
    bool validate = false;
    std::vector<std::string> validateFiles;
    // The schema subcommand: every component type's fields and operations, as JSON.
    bool schema = false;
    // The replay subcommand: a recorded run played again, or a best run exported.
    bool replay = false;
    std::string replayFile;
    int replayExport = 0;  // LEVEL from 1 (0: replay FILE)
    std::string replayMode = "race";
    std::string replayOut;
};

// "540x960" into 540 and 960; false unless both are whole numbers from 1 to 16384.
bool parseWindowSize(const std::string& text, int& width, int& height);

// Parses argv. Returns -1 to go on, or an exit code (0 after --help, 2 after bad arguments,
// with the message already printed on `out` (help) or `err`).
int parseCommandLine(int argc, char** argv, Options& options, std::ostream& out, std::ostream& err);

} // namespace ts

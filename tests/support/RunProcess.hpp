// RunProcess: runs the game executable with arguments (no shell) and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace ts::test {

struct ProcessResult {
    int exitCode = -1;   // -1 when it did not exit normally
    bool timedOut = false;  // killed after the time it was given
    std::string out;
    std::string err;
};

// With a time limit (seconds, 0: none), a run still going then is killed: a test of something
// that used to hang fails instead of waiting.
ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args, int timeLimit = 0);
#ifdef TAPSTRIDE_GAME_EXE
// The game's own tests only: the engine's have no game to run.
inline ProcessResult runGame(const std::vector<std::string>& args, int timeLimit = 0) {
    return runProcess(TAPSTRIDE_GAME_EXE, args, timeLimit);
}
#endif

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

} // namespace ts::test

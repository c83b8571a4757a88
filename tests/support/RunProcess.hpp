// RunProcess: runs the game executable with arguments (no shell) and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace ts::test {

struct ProcessResult {
    int exitCode = -1;   // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args);
inline ProcessResult runGame(const std::vector<std::string>& args) { return runProcess(TAPSTRIDE_GAME_EXE, args); }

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

#include "engine/core/Log.hpp"

#include "engine/core/TerminalText.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ts {
namespace {

struct LogState {
    // Worlds on several threads log at once; a sink may remove itself while it runs.
    std::recursive_mutex mutex;
    Log::Echo echo = Log::Echo::Problems;
    std::FILE* file = nullptr;
    // Ids count up and are not reused after removal, so the map's order is the order of adding.
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
    ~LogState() {
        if (file) std::fclose(file);
    }
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    case LogLevel::Info: break;
    }
    return "";
}

} // namespace

void Log::write(LogLevel level, std::string_view line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    const bool echo = s.echo == Echo::All || (s.echo == Echo::Problems && level != LogLevel::Info);
    if (echo) {
        // A line may quote a path or a name from outside; the terminal must not obey it.
        const std::string shown = TerminalText::printable(line);
        std::fprintf(stderr, "%s%.*s\n", prefix(level), int(shown.size()), shown.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix(level), int(line.size()), line.data());
        std::fflush(s.file);
    }
    // A sink may remove itself while it runs: walk a copy of the ids.
    std::vector<int> ids;
    for (auto& [id, sink] : s.sinks) ids.push_back(id);
    for (int id : ids) {
        auto it = s.sinks.find(id);
        if (it != s.sinks.end()) it->second(level, line);
    }
}

void Log::setEcho(Echo echo) {
    std::lock_guard lock(state().mutex);
    state().echo = echo;
}

bool Log::openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    const std::string shown = TerminalText::printable(path);
    // Only a regular file takes the lines. Opening a FIFO for writing waits for a reader, and
    // writing to one waits while it is full, so the open does not wait (a FIFO with no reader
    // fails at once) and does not follow a link; what opened is then checked on its descriptor,
    // so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        // A FIFO with no reader, a link or a folder: said as what it is, not as the open's error.
        const bool regular = fd < 0 ? (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) : false;
        if (regular)
            std::fprintf(stderr, "warning: cannot open the log file %s (%s); the game runs on without a log file\n",
                         shown.c_str(), std::strerror(error));
        else
            std::fprintf(stderr, "warning: the log file %s is not a regular file; the game runs on without a log file\n",
                         shown.c_str());
        return false;
    }
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        ::close(fd);
        std::fprintf(stderr, "warning: cannot open the log file %s; the game runs on without a log file\n", shown.c_str());
        return false;
    }
    return true;
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

LogCapture::LogCapture(From from) {
    const std::thread::id made = std::this_thread::get_id();
    id_ = Log::addSink([this, from, made](LogLevel, std::string_view line) {
        if (from == From::AllThreads || std::this_thread::get_id() == made) lines_.emplace_back(line);
    });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    // Counts lines, not occurrences: "a a" adds one for "a".
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace ts

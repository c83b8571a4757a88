// Log: the debug log. Every line goes to the attached sinks: standard error when asked for
// (--print-log, or warnings and errors always), a log file, and any capture a test opens.
// Main thread only.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    // Joins the arguments with operator<< into one line: Log::infof("level ", n, " done").
    template <class... Args> static void infof(const Args&... args) { info(join(args...)); }
    template <class... Args> static void warningf(const Args&... args) { warning(join(args...)); }
    template <class... Args> static void errorf(const Args&... args) { error(join(args...)); }

    // Echo to standard error: None prints nothing, Problems prints warnings and errors (the
    // default), All prints every line (--print-log).
    enum class Echo { None, Problems, All };
    static void setEcho(Echo echo);

    // Appends every line to this file from now on; false (and a line on stderr) when it cannot
    // be opened or is not a regular file (a FIFO, a device, a folder, a link), and the log then
    // has no file. It never waits. An empty path closes the file.
    static bool openFile(const std::string& path);

    // Adds a sink until the returned id is removed.
    static int addSink(Sink sink);
    static void removeSink(int id);

    template <class... Args> static std::string join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

// Collects the log lines written while it lives: tests use it to see what the game logged.
// With ThisThread, only the lines written on the thread that made it: what its world logged,
// while worlds on other threads log too. Its lines are read on that thread.
class LogCapture {
public:
    enum class From { AllThreads, ThisThread };
    explicit LogCapture(From from = From::AllThreads);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    int id_ = 0;
    std::vector<std::string> lines_;
};

} // namespace ts

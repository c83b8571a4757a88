// SimWorkers: runs the balance run's work in worker processes, for `tapstride sim --jobs J`.
// The game's handle table and statics are per process, so races run side by side only in
// separate processes. Each worker is the executable started again (posix_spawn, then exec)
// with the worker arguments; it reads one request line at a time on standard input and answers
// with a fixed number of lines on standard output, then waits for the next request. A worker
// gets its next request as soon as it has answered, so a long level does not hold up the rest;
// standard input is closed when no request is left, and the worker exits.
//
// Any worker that stops before its answer is complete, exits non-zero or prints a line that is
// not understood ends the run: the other workers are killed and failure() says which request
// was in hand and what happened.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ts {

class SimWorkers {
public:
    struct Failure {
        std::size_t request = 0;  // index of the request the worker was answering (or answered last)
        std::string what;         // "was killed by signal 11 (Segmentation fault)", ...
        std::string errorText;    // the end of what that worker wrote on standard error
    };
    // Called with every answer line; false: the line is not understood (the run fails).
    using OnLine = std::function<bool(std::size_t request, const std::string& line)>;

    SimWorkers(std::string exe, std::vector<std::string> args) : exe_(std::move(exe)), args_(std::move(args)) {}

    // Sends every request (one line each, without the newline) to one of up to `jobs` workers and
    // passes the `linesPerRequest` lines of each answer to `onLine`, request by request as they
    // come. True when every request was answered and every worker exited with 0.
    bool run(const std::vector<std::string>& requests, int linesPerRequest, int jobs, const OnLine& onLine);

    const Failure& failure() const { return failure_; }
    // What the workers wrote on standard error, in a successful run too (warnings).
    const std::string& errorText() const { return errorText_; }

private:
    std::string exe_;
    std::vector<std::string> args_;
    Failure failure_;
    std::string errorText_;
};

} // namespace ts

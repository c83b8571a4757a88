/*
 * Spreads a list of requests over a pool of child processes and passes their answer lines back to
 * the caller, who may refuse one. Each child is spawned with three pipes and holds one request at
 * a time; its next is written once the last is fully answered, so an answer needs no tag to be
 * matched. A single poll loop reads every output and error pipe until all are closed or something
 * fails. The first failure is the one kept; after it the remaining children are killed, and every
 * started child is waited for before the run returns.
 */
#include "app/SimWorkers.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ts {
namespace {

// Enough of a worker's standard error to show a sanitizer report or a last message.
constexpr std::size_t kErrorTail = 16 * 1024;

// The parent's side of one child. A descriptor of -1 is closed or was not opened, and a pid of -1
// means no process was started, so cleanup can run over workers that a failed start left
// untouched.
struct Worker {
    pid_t pid = -1;
    int in = -1;   // its standard input (requests)
    int out = -1;  // its standard output (answers)
    int err = -1;
    std::string partial;  // answer text after the last newline
    std::string errorText;
    long request = -1;    // in hand, or -1
    // Lets a failure between two requests, such as a bad exit after the final answer, still be
    // pinned on one.
    long lastRequest = -1;
    int lines = 0;        // of the request in hand
    int status = 0;
    bool reaped = false;
};

// Resets the descriptor, so a second close does nothing and cannot hit a reused number.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A pipe may take only part of the text, so this goes on from the first unwritten byte.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void keepTail(std::string& text) {
    if (text.size() > kErrorTail) text.erase(0, text.size() - kErrorTail);
}

// 0, or the error number.
int spawnWorker(const std::string& exe, const std::vector<std::string>& args, Worker& w) {
    // In each pair, [0] is the end to read from and [1] the end to write to.
    int toChild[2], fromChild[2], errChild[2];
    // Close-on-exec, so no worker holds another one's pipes open (its end of file would never come).
    if (pipe2(toChild, O_CLOEXEC) != 0) return errno;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        const int e = errno;
        close(toChild[0]), close(toChild[1]);
        return e;
    }
    if (pipe2(errChild, O_CLOEXEC) != 0) {
        const int e = errno;
        close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
        return e;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so only descriptors 0, 1 and 2 of
    // these pipes survive into the worker.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errChild[1], 2);
    // The parent ignores SIGPIPE while it runs workers; a worker gets the usual one.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&w.pid, exe.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its copies of the child's ends: while it held the write ends, reading
    // would not reach end of file after the worker exits.
    close(toChild[0]);
    close(fromChild[1]);
    close(errChild[1]);
    if (rc != 0) {
        close(toChild[1]), close(fromChild[0]), close(errChild[0]);
        w.pid = -1;
        return rc;
    }
    w.in = toChild[1];
    w.out = fromChild[0];
    w.err = errChild[0];
    return 0;
}

// Blocks until the process ends, so its input must be closed or the process killed first. Repeated
// calls are harmless.
void reap(Worker& w) {
    if (w.pid < 0 || w.reaped) return;
    while (waitpid(w.pid, &w.status, 0) < 0 && errno == EINTR) {
    }
    w.reaped = true;
}

// Reads the rest of a stopping worker's standard error; a worker that keeps it open longer is
// killed (it is one of ours).
void drainErrors(Worker& w) {
    char buf[4096];
    while (w.err >= 0) {
        pollfd p{w.err, POLLIN, 0};
        // The five seconds count from the last output, not for the whole drain.
        const int ready = poll(&p, 1, 5000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(w.pid, SIGKILL);
            closeFd(w.err);
            break;
        }
        const ssize_t n = read(w.err, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closeFd(w.err);
            break;
        }
        w.errorText.append(buf, std::size_t(n));
        keepTail(w.errorText);
    }
}

std::string describeExit(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        return "was killed by signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : std::string());
    }
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

// SIGPIPE ignored for as long as the workers run: a write to a worker that died fails with
// EPIPE instead of ending the parent, which then reports that worker.
class IgnoreBrokenPipes {
public:
    IgnoreBrokenPipes() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnoreBrokenPipes() { sigaction(SIGPIPE, &old_, nullptr); }
    IgnoreBrokenPipes(const IgnoreBrokenPipes&) = delete;
    IgnoreBrokenPipes& operator=(const IgnoreBrokenPipes&) = delete;

private:
    struct sigaction old_ {};
};

} // namespace

bool SimWorkers::run(const std::vector<std::string>& requests, int linesPerRequest, int jobs, const OnLine& onLine) {
    failure_ = Failure{};
    errorText_.clear();
    if (requests.empty()) return true;
    IgnoreBrokenPipes ignoreBrokenPipes;
    // Between one worker and one per request: 8 jobs for 3 requests give 3 workers, 0 jobs give 1.
    // The vector keeps its size from here on, as the poll loop stores pointers into it.
    std::vector<Worker> workers(std::size_t(std::clamp<long>(jobs, 1, long(requests.size()))));
    std::size_t next = 0;
    bool failed = false;

    auto fail = [&](Worker& w, long request, std::string what) {
        // Later failures are often just the result of the first, so they are dropped.
        if (failed) return;
        failed = true;
        failure_.request = std::size_t(std::max(0L, request));
        failure_.what = std::move(what);
        failure_.errorText = w.errorText;
    };
    // The next request, or the end of input when none is left.
    auto handOut = [&](Worker& w) {
        if (next == requests.size()) {
            // End of input is how a worker learns that it may finish and exit.
            closeFd(w.in);
            return;
        }
        w.request = long(next++);
        w.lines = 0;
        if (!writeAll(w.in, requests[std::size_t(w.request)] + "\n")) closeFd(w.in);  // its end of output reports it
    };
    // A worker whose answer broke off: its exit tells why.
    auto stopped = [&](Worker& w) {
        // Drained before the wait: a worker blocked on a full error pipe would not exit, and the
        // wait would hang.
        drainErrors(w);
        reap(w);
        const bool cleanExit = WIFEXITED(w.status) && WEXITSTATUS(w.status) == 0;
        fail(w, w.request >= 0 ? w.request : w.lastRequest,
             cleanExit ? "ended before its answer was complete" : describeExit(w.status));
    };

    for (Worker& w : workers) {
        if (const int e = spawnWorker(exe_, args_, w); e != 0) {
            // There are no more workers than requests, so next is still a valid index here: the
            // request this worker would have got.
            fail(w, long(next), "could not be started: " + std::string(std::strerror(e)));
            break;
        }
        handOut(w);
    }

    std::vector<pollfd> fds;
    std::vector<std::pair<Worker*, bool>> owners;  // worker, and whether the fd is its output
    char buf[8192];
    while (!failed) {
        fds.clear();
        owners.clear();
        for (Worker& w : workers) {
            if (w.out >= 0) fds.push_back({w.out, POLLIN, 0}), owners.emplace_back(&w, true);
            if (w.err >= 0) fds.push_back({w.err, POLLIN, 0}), owners.emplace_back(&w, false);
        }
        if (fds.empty()) break;
        if (poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR) continue;
            fail(workers.front(), workers.front().request, "could not be read from: " + std::string(std::strerror(errno)));
            break;
        }
        for (std::size_t i = 0; i < fds.size() && !failed; ++i) {
            // A closed pipe may report only a hang-up, without POLLIN; the read then returns 0 and
            // ends it.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *owners[i].first;
            const bool isOut = owners[i].second;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (!isOut) {
                if (n <= 0) closeFd(w.err);
                else w.errorText.append(buf, std::size_t(n)), keepTail(w.errorText);
                continue;
            }
            if (n <= 0) {
                closeFd(w.out);
                closeFd(w.in);
                // With no request in hand and no text left over, this is the normal end; the exit
                // status is checked after the loop.
                if (w.request >= 0 || !w.partial.empty()) stopped(w);
                continue;
            }
            w.partial.append(buf, std::size_t(n));
            // Reads do not follow line ends: "ab\ncd" yields the line "ab" and keeps "cd" until
            // more arrives.
            for (std::size_t nl; !failed && (nl = w.partial.find('\n')) != std::string::npos;) {
                const std::string line = w.partial.substr(0, nl);
                w.partial.erase(0, nl + 1);
                if (w.request < 0 || !onLine(std::size_t(w.request), line)) {
                    fail(w, w.request >= 0 ? w.request : w.lastRequest, "printed a line that is not an answer: \"" + line + "\"");
                    break;
                }
                if (++w.lines == linesPerRequest) {
                    w.lastRequest = w.request;
                    w.request = -1;
                    handOut(w);
                }
            }
        }
    }

    for (Worker& w : workers) {
        // Only before the wait, since a reaped process's number may belong to another process.
        if (failed && !w.reaped && w.pid >= 0) kill(w.pid, SIGKILL);
        closeFd(w.in);
        closeFd(w.out);
        if (!failed) drainErrors(w);
        closeFd(w.err);
        reap(w);
        // Complete answers are not enough: a nonzero exit or a signal still fails the run, and the
        // workers after this one are then killed.
        if (!failed && w.pid >= 0 && !(WIFEXITED(w.status) && WEXITSTATUS(w.status) == 0))
            fail(w, w.lastRequest, describeExit(w.status));
        errorText_ += w.errorText;
    }
    return !failed;
}

} // namespace ts

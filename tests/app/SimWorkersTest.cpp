// The balance run's worker pool, with small shell scripts for workers: every request answered
// once, in whatever order the workers finish, and a worker that dies, fails, stops short or
// talks nonsense ends the run with the request it had in hand and what happened.
#include "app/SimWorkers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using namespace ts;
using ::testing::HasSubstr;

namespace {

SimWorkers shell(const std::string& script) { return SimWorkers("/bin/sh", {"-c", script}); }

std::vector<std::string> requests(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("level " + std::to_string(i));
    return out;
}

} // namespace

TEST(SimWorkers, EveryRequestIsAnsweredOnceWithItsOwnLines) {
    // Two lines an answer; the second request is slow, so the answers come out of order.
    SimWorkers workers = shell("while read a b; do [ \"$b\" = 1 ] && sleep 0.2; echo \"$b first\"; echo \"$b second\"; done");
    std::map<std::size_t, std::vector<std::string>> answers;
    const bool ok = workers.run(requests(7), 2, 3, [&](std::size_t request, const std::string& line) {
        answers[request].push_back(line);
        return true;
    });
    ASSERT_TRUE(ok) << workers.failure().what;
    ASSERT_EQ(answers.size(), 7u);
    for (const auto& [request, lines] : answers)
        EXPECT_EQ(lines, (std::vector<std::string>{std::to_string(request) + " first", std::to_string(request) + " second"}));
}

TEST(SimWorkers, AFailingWorkerEndsTheRunAndSaysWhy) {
    struct Case {
        const char* what;
        const char* script;
        std::size_t request;  // the request in hand
        const char* says;
    };
    const Case cases[] = {
        {"killed", "read l; echo \"$l\"; read l; echo oops >&2; kill -SEGV $$", 1, "was killed by signal 11"},
        {"exit code", "read l; echo \"$l\"; exit 3", 1, "exited with 3"},
        {"stops short", "read l; exit 0", 0, "ended before its answer was complete"},
        {"nonsense", "read l; echo nonsense", 0, "printed a line that is not an answer: \"nonsense\""},
        {"no such program", "exec /nonexistent/worker", 0, "exited with 127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimWorkers workers = shell(c.script);
        const bool ok = workers.run(requests(3), 1, 1, [](std::size_t, const std::string& line) { return line != "nonsense"; });
        EXPECT_FALSE(ok);
        EXPECT_EQ(workers.failure().request, c.request);
        EXPECT_THAT(workers.failure().what, HasSubstr(c.says));
        if (std::string(c.what) == "killed") {
            EXPECT_THAT(workers.failure().errorText, HasSubstr("oops"));
        }
    }
}

TEST(SimWorkers, WarningsOfASuccessfulRunAreKept) {
    SimWorkers workers = shell("echo 'a warning' >&2; while read l; do echo done; done");
    EXPECT_TRUE(workers.run(requests(2), 1, 2, [](std::size_t, const std::string&) { return true; }));
    EXPECT_THAT(workers.errorText(), HasSubstr("a warning"));
}

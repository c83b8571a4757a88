// ./check's format step (scripts/format-changed) in a scratch git repository holding the
// project's .clang-format: a change laid out otherwise fails it with exit 1 and shows the
// lines, a change laid out as the file says passes, and so does a closing namespace comment
// with the one space the tree uses.
#include "tests/support/RunProcess.hpp"
#include "tests/support/SourceTree.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace ts::test;

namespace {

const char* const kCommitted = "#include \"a/A.hpp\"\n"
                               "#include \"b/B.hpp\"\n"
                               "#include \"c/C.hpp\"\n"
                               "\n"
                               "namespace ts {\n"
                               "\n"
                               "int one() { return 1; }\n"
                               "\n"
                               "} // namespace ts\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult git(const TempDir& repo, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-C", repo.path(), "-c", "user.name=Test", "-c", "user.email=test@localhost"};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/usr/bin/git", all, 60);
}

} // namespace

TEST(FormatChanged, OnlyTheChangedLinesAreHeldToTheLayout) {
    struct Case {
        const char* what;
        std::string source;  // the file in the work tree, after the commit of kCommitted
        int exitCode;
        const char* shown;  // text the diff must show (failures only)
    };
    const std::string committed = kCommitted;
    const Case cases[] = {
        {"a function laid out as the file says", committed + "\nint two() { return 2; }\n", 0, ""},
        {"a closing namespace comment with one space", committed + "\nnamespace other {\nint two() { return 2; }\n} // namespace other\n", 0, ""},
        {"a body indented by two", committed + "\nint two() {\n  return 2;\n}\n", 1, "+    return 2;"},
        // One line moved past another: the same line goes out and comes in, a change all the same.
        {"an include out of order", "#include \"b/B.hpp\"\n#include \"a/A.hpp\"\n" + committed.substr(committed.find("#include \"c")), 1,
         "#include \"b/B.hpp\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir repo;
        ASSERT_EQ(git(repo, {"init", "-q"}).exitCode, 0);
        repo.write(".clang-format", readFile(kRoot + "/.clang-format"));
        repo.write("One.cpp", kCommitted);
        ASSERT_EQ(git(repo, {"add", "."}).exitCode, 0);
        ASSERT_EQ(git(repo, {"commit", "-q", "-m", "one"}).exitCode, 0);
        repo.write("One.cpp", c.source);
        const ProcessResult r = runProcess("/usr/bin/env", {"-C", repo.path(), kRoot + "/scripts/format-changed", "HEAD"}, 60);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        if (c.exitCode != 0) {
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
            EXPECT_NE(r.err.find("git-clang-format-14 HEAD"), std::string::npos) << r.err;
        }
    }
}

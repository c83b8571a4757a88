// The log's file: only a regular file takes the lines, and opening one never waits.
#include "engine/core/Log.hpp"

#include "engine/core/TextFile.hpp"
#include "tests/support/RunProcess.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {
namespace {

using test::TempDir;

std::string contents(const std::string& path) {
    std::string text, why;
    return TextFile::read(path, 1 << 20, text, why) ? text : "(" + why + ")";
}

TEST(LogFile, OnlyARegularFileTakesTheLines) {
    TempDir data;
    const std::string log = data.file("tapstride.log");
    data.write("elsewhere.txt", "kept\n");
    std::filesystem::create_directory(data.file("folder.log"));
    ASSERT_EQ(mkfifo(data.file("fifo.log").c_str(), 0600), 0);
    // Something reads the FIFO, so an open that waited for a reader would get through.
    const int reader = ::open(data.file("fifo.log").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::filesystem::create_symlink(data.file("elsewhere.txt"), data.file("link.log"));
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {{"fifo.log", false}, {"folder.log", false}, {"link.log", false}, {"new.log", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log::openFile(data.file(c.name)), c.opens);
        Log::info("a line for the file");
        Log::openFile("");
    }
    ::close(reader);
    EXPECT_EQ(contents(data.file("new.log")), "a line for the file\n");
    EXPECT_EQ(contents(data.file("elsewhere.txt")), "kept\n") << "nothing went through the link";
    // A file already there is added to, not replaced.
    ASSERT_TRUE(Log::openFile(data.file("new.log")));
    Log::warning("and one more");
    Log::openFile("");
    EXPECT_EQ(contents(data.file("new.log")), "a line for the file\nwarning: and one more\n");
}

} // namespace
} // namespace ts

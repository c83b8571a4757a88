/*
 * Exercises the key-value save file from its typed values down to damaged files, and the directory
 * it is kept in. Most tests write through one store, then open a second on the same path, because
 * what that one reads is what the file really holds and not what the first keeps in memory.
 * Crashes, full disks and missing rights are played in forked children or with temporary limits,
 * and the children report through their exit status. Each test works in its own temporary
 * directory, and log captures check what the player's log would say.
 */
#include "engine/services/KeyValueStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/DataDirectory.hpp"
#include "tests/support/PhoneDisk.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ts {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed with everything in it.
class StoreDir {
public:
    // mkdtemp replaces the X's in the string it is given, so the name needs a writable buffer and
    // is read back after the call.
    StoreDir() {
        std::string name = (fs::temp_directory_path() / "tapstride-store-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~StoreDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    StoreDir(const StoreDir&) = delete;
    StoreDir& operator=(const StoreDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string.
std::string readBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites bytes in place from the given offset and leaves the rest of the file alone, because
// opening for both reading and writing does not truncate. That mode needs an existing file, so a
// missing one is created by the second open.
void writeBytes(const std::string& file, const std::string& bytes, std::streamoff at = 0) {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    if (!io) io.open(file, std::ios::binary | std::ios::out);
    io.seekp(at);
    io.write(bytes.data(), std::streamsize(bytes.size()));
}

// The store file moved aside in `dir` (its companions add -wal, -shm), "" unless just one.
std::string movedAsideFile(const fs::path& dir) {
    // regex_match wants the whole name to fit, so a companion that ends in "-wal" is not counted
    // as a second store file.
    const std::regex name(R"(save\.db\.corrupt-\d{8}-\d{6})");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path().string());
    return found.size() == 1 ? found[0] : "";
}

// Records the level of every log line, which LogCapture leaves out.
class LevelLog {
public:
    LevelLog() {
        id_ = Log::addSink([this](LogLevel level, std::string_view) { levels_.push_back(level); });
    }
    ~LevelLog() { Log::removeSink(id_); }
    LevelLog(const LevelLog&) = delete;
    LevelLog& operator=(const LevelLog&) = delete;
    const std::vector<LogLevel>& levels() const { return levels_; }

private:
    int id_ = 0;
    std::vector<LogLevel> levels_;
};

// A forked child that runs `body` and _exits with its result; killed if the test leaves early.
class Child {
public:
    // _exit skips the exit handlers and static destructors inherited from the test process. A body
    // that returns has already destroyed its locals, so its store was closed. A body that calls
    // _exit itself leaves the store open, which is how tests play a crash.
    explicit Child(const std::function<int()>& body) {
        pid_ = fork();
        if (pid_ == 0) _exit(body());
    }
    ~Child() {
        // The check does more than skip a finished child: if fork failed, pid_ is -1, and kill
        // with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // The child has been reaped and its number may be reused, so the destructor must not
        // signal it any more.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

class KeyValueStoreTest : public ::testing::Test {
protected:
    StoreDir dir;
    // Initialized from dir, so it has to be declared after it.
    std::string file = dir.file(kStoreFileName);
};

// --- Typed values ------------------------------------------------------------------------

using Value = std::variant<int, float, std::string>;

struct TypedCase {
    const char* name;
    std::string key;
    Value value;
};

// Floats are compared as bits because == is wrong for two of the cases: a NaN does not equal
// itself, and -0.0 equals 0.0.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Picks the edges of each type. The keys differ, so all cases can live in one store at the same
// time. The string with a NUL is built with its length, 3, since a plain C string would end after
// the "a".
std::vector<TypedCase> typedCases() {
    return {
        {"int zero", "i.zero", 0},
        {"int max", "i.max", std::numeric_limits<int>::max()},
        {"int min", "i.min", std::numeric_limits<int>::min()},
        {"float tenth", "f.tenth", 0.1f},
        {"float negative zero", "f.negzero", -0.0f},
        {"float NaN with payload", "f.nan", std::bit_cast<float>(0x7fc01234u)},
        {"float infinity", "f.inf", -std::numeric_limits<float>::infinity()},
        {"float smallest subnormal", "f.denorm", std::numeric_limits<float>::denorm_min()},
        {"float max", "f.max", std::numeric_limits<float>::max()},
        {"string empty", "s.empty", std::string()},
        {"string unicode", "s.unicode", std::string("Tolvane \xc3\xb8 \xe2\x9c\x93")},
        {"string with NUL", "s.nul", std::string("a\0b", 3)},
        {"string that looks like a number", "s.number", std::string("42")},
        {"string long", "s.long", std::string(100'000, 'x')},
    };
}

// Calls the write function that belongs to the type the case holds. The POSIX function of the same
// name is reached as ::write further down.
void write(KeyValueStore& store, const TypedCase& c) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) store.writeInt(c.key, v);
            else if constexpr (std::is_same_v<T, float>) store.writeFloat(c.key, v);
            else store.writeString(c.key, v);
        },
        c.value);
}

// Reads the key as each type: its own type gives the value back (bit for bit for floats),
// the others give the fallback.
void expectReadsBack(const KeyValueStore& store, const TypedCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(store.has(c.key));
    const int intFallback = -12345;
    const float floatFallback = 7.25f;
    const std::string stringFallback = "fallback";
    if (const int* i = std::get_if<int>(&c.value)) {
        // The fallback is the value with its lowest bit flipped, so it is sure to differ: for 0 it
        // is 1. A read that wrongly gave the fallback could not pass as the stored value.
        EXPECT_EQ(store.readInt(c.key, *i ^ 1), *i);
    } else {
        EXPECT_EQ(store.readInt(c.key, intFallback), intFallback);
    }
    if (const float* f = std::get_if<float>(&c.value)) {
        // The same idea on the float's bits: 0.1f is 0x3dcccccd and its fallback 0x3dcccccc, the
        // neighbouring float. A comparison with any tolerance would miss that difference.
        EXPECT_EQ(bits(store.readFloat(c.key, std::bit_cast<float>(bits(*f) ^ 1))), bits(*f));
    } else {
        EXPECT_EQ(bits(store.readFloat(c.key, floatFallback)), bits(floatFallback));
    }
    if (const std::string* s = std::get_if<std::string>(&c.value)) {
        EXPECT_EQ(store.readString(c.key, *s + "?"), *s);
    } else {
        EXPECT_EQ(store.readString(c.key, stringFallback), stringFallback);
    }
}

// The inner block closes the first store before the second one opens, so the second round of reads
// depends on the file alone.
TEST_F(KeyValueStoreTest, EachTypeReadsBackAndOtherTypesGiveTheFallback) {
    const auto cases = typedCases();
    {
        KeyValueStore store(file);
        for (const TypedCase& c : cases) write(store, c);
        for (const TypedCase& c : cases) expectReadsBack(store, c);
    }
    KeyValueStore reopened(file);
    EXPECT_FALSE(reopened.inMemory());
    for (const TypedCase& c : cases) expectReadsBack(reopened, c);
}

TEST(KeyValueStoreMemory, AbsentKeyGivesTheFallback) {
    KeyValueStore store(":memory:");
    EXPECT_TRUE(store.inMemory());
    // With one entry present, the fallbacks below come from a missing key and not from an empty
    // store.
    store.writeInt("present", 1);
    EXPECT_FALSE(store.has("absent"));
    EXPECT_EQ(store.readInt("absent", 5), 5);
    EXPECT_EQ(store.readFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.readString("absent", "none"), "none");
}

// The type belongs to the entry and not to the key: after each write the previous type gives its
// fallback, and a single entry of the latest type is left.
TEST(KeyValueStoreMemory, WritingAnotherTypeReplacesTheEntry) {
    KeyValueStore store(":memory:");
    store.writeInt("best", 3);
    store.writeString("best", "gold");
    EXPECT_EQ(store.readInt("best", -1), -1);
    EXPECT_EQ(store.readString("best", ""), "gold");
    store.writeFloat("best", 1.5f);
    EXPECT_EQ(store.readString("best", "none"), "none");
    EXPECT_EQ(store.readFloat("best", 0.f), 1.5f);
    const auto entries = store.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, "float");
}

TEST(KeyValueStoreMemory, KeysAreCaseSensitive) {
    KeyValueStore store(":memory:");
    store.writeInt("Coins", 1);
    store.writeInt("coins", 2);
    EXPECT_EQ(store.readInt("Coins", 0), 1);
    EXPECT_EQ(store.readInt("coins", 0), 2);
    EXPECT_FALSE(store.has("COINS"));
}

// Keys sort by byte, so the capital in "Coins" puts it before "best.lap". Floats are shown in
// short form, 0.1 and not 0.100000001, and negative zero keeps its sign.
TEST(KeyValueStoreMemory, EntriesAreSortedByKeyWithTypeAndText) {
    KeyValueStore store(":memory:");
    store.writeString("track", "Harbor Loop");
    store.writeFloat("best.lap", 0.1f);
    store.writeInt("Coins", -7);
    store.writeFloat("best.neg", -0.0f);
    std::vector<std::vector<std::string>> got;
    for (const auto& e : store.entries()) got.push_back({e.key, e.type, e.value});
    const std::vector<std::vector<std::string>> expected = {
        {"Coins", "int", "-7"},
        {"best.lap", "float", "0.1"},
        {"best.neg", "float", "-0"},
        {"track", "string", "Harbor Loop"},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(KeyValueStoreTest, ClearAllEmptiesTheStoreForGood) {
    {
        KeyValueStore store(file);
        for (const TypedCase& c : typedCases()) write(store, c);
        store.clearAll();
        EXPECT_TRUE(store.entries().empty());
        EXPECT_FALSE(store.has("i.zero"));
    }
    KeyValueStore reopened(file);
    // Checks that the clear reached the file, and then that a cleared store still takes writes.
    EXPECT_TRUE(reopened.entries().empty());
    reopened.writeInt("after", 1);
    EXPECT_EQ(reopened.readInt("after", 0), 1);
}

// --- Durability ----------------------------------------------------------------------------

TEST_F(KeyValueStoreTest, WritesOfAProcessThatExitedWithoutClosingAreKept) {
    // _exit inside the body skips the store's destructor, so the writes remain in the "-wal" file.
    // The check for that file makes sure the reopen below really has to recover them.
    Child child([&]() -> int {
        KeyValueStore store(file);
        store.writeInt("coins", 250);
        store.writeFloat("best.lap", 61.25f);
        store.writeString("car", "Vesper");
        _exit(0); // the store is never closed, so never checkpointed
    });
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(file + "-wal")) << "the writes should still be in the journal only";

    LogCapture log;
    KeyValueStore store(file);
    EXPECT_EQ(store.readInt("coins", 0), 250);
    EXPECT_EQ(store.readFloat("best.lap", 0.f), 61.25f);
    EXPECT_EQ(store.readString("car", ""), "Vesper");
    // Picking up a leftover journal is a normal start and must not put a warning in the log.
    EXPECT_TRUE(log.lines().empty());
}

// The child reports each write once it has returned; whatever was reported before the kill
// must be there on reopen.
TEST_F(KeyValueStoreTest, EveryWriteThatReturnedSurvivesSigkill) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    Child child([&] {
        // Each process closes the pipe end it does not use. The parent's close of the write end
        // matters most: while it held that end, the reading loop after the kill would wait for
        // data instead of seeing the end of the pipe.
        close(pipeFds[0]);
        KeyValueStore store(file);
        for (int i = 0; i < 1'000'000; ++i) {
            store.writeInt("lap/" + std::to_string(i), i);
            store.writeString("last", std::to_string(i));
            // Sent after both writes have returned, so a number in the pipe stands for writes the
            // store has accepted. An int is far below the size up to which pipe writes are atomic,
            // so the kill cannot leave half a number.
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) return 1;
        }
        return 0;
    });
    close(pipeFds[1]);

    std::vector<int> reported;
    int i = 0;
    while (reported.size() < 400 && read(pipeFds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
    // 400 reports out of a possible million: the child is still busy writing when the signal
    // arrives, or blocked on a full pipe.
    ASSERT_EQ(reported.size(), 400u) << "the child stopped writing early";
    kill(child.pid(), SIGKILL);
    // Reports already in the pipe were sent after their writes returned: they count too.
    while (read(pipeFds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
    close(pipeFds[0]);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    KeyValueStore store(file);
    for (int n : reported) ASSERT_EQ(store.readInt("lap/" + std::to_string(n), -1), n) << "write " << n << " was lost";
    // The child may have stored the next number and been killed before it could report it, so
    // "last" can be ahead of the final report but not behind it.
    EXPECT_GE(std::stoi(store.readString("last", "-1")), reported.back());
}

// A full disk, played by a file size limit in a child: the failed write is logged with its key
// and lost whole, what was saved stays, and writes work again once there is room.
// A full disk: the write says so, the value stays for the run (not in the file), and writes
// work again once there is room.
TEST_F(KeyValueStoreTest, AFailedWriteIsReportedAndItsValueKeptForTheRun) {
    // These go through the child's exit status, so their order has to match the numbered list in
    // the message at the end.
    enum Result { Ok, NeverFailed, NotNamed, NotKept, HalfSaved, EarlierLost, NoRecovery };
    Child child([&] {
        // Going over the file size limit raises this signal, which ends the process by default.
        // When it is ignored, the write fails with an error instead, as it would on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        KeyValueStore store(file);
        store.writeString("before", "kept");
        LogCapture log;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        // The soft limit alone is lowered, so the child may raise it again later without special
        // rights. At 8000 bytes a value, the 200 tries below offer 1.6 million bytes against a
        // limit of 65536, so one of them is bound to fail.
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);

        const std::string ghost(8000, 'g');
        std::string failedKey;
        for (int i = 0; i < 200 && failedKey.empty(); ++i) {
            const std::string key = "ghost/" + std::to_string(i);
            const bool saved = store.writeString(key, ghost);
            // The two sides differ exactly when the result and the log disagree: saved with a line
            // logged, or not saved with nothing logged.
            if (saved != log.lines().empty()) return NotNamed;  // a failure, and only a failure, is logged
            if (!saved) failedKey = key;
        }
        if (failedKey.empty()) return NeverFailed;
        // The quotes belong to the search, so that "ghost/1" is not also found in a line about
        // "ghost/10".
        if (log.count("\"" + failedKey + "\"") != 1) return NotNamed;
        if (!store.has(failedKey) || store.readString(failedKey, "") != ghost) return NotKept;
        // A second store on the same path sees the file and nothing of what the first one keeps in
        // memory, so a failed write must be absent here.
        if (KeyValueStore(file).has(failedKey)) return HalfSaved;  // what another process sees
        if (store.readString("before", "") != "kept") return EarlierLost;

        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!store.writeString("after", "saved") || store.readString("after", "") != "saved") return NoRecovery;
        // The key that failed is written again, which shows that a value kept for the run does not
        // stop a later write from reaching the file.
        if (!store.writeString(failedKey, "now saved") || KeyValueStore(file).readString(failedKey, "") != "now saved")
            return NoRecovery;
        return Ok;
    });
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), Ok) << "0 ok, 1 never failed, 2 not reported, 3 not kept for the run, "
                                          "4 half saved, 5 earlier entry lost, 6 no writes after room came back";
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.readString("after", ""), "saved");
}

// --- Transactions ---------------------------------------------------------------------------

// What a transaction leaves: in this store and in the file, as the next run finds it.
TEST_F(KeyValueStoreTest, ATransactionLandsWholeOrNotAtAll) {
    // The body's return value decides between commit and rollback, and each case states which one
    // it expects. Every case starts with "kept" set to 5, which must survive both outcomes,
    // including the clear that is taken back.
    struct Case {
        const char* name;
        std::function<bool(KeyValueStore&)> body;
        bool commits;
    };
    const Case cases[] = {
        {"two writes", [](KeyValueStore& s) { return s.writeInt("a", 1) && s.writeString("b", "two"); }, true},
        {"the body gives up after a write", [](KeyValueStore& s) { return !s.writeInt("a", 1); }, false},
        {"a nested body that commits with it",
         [](KeyValueStore& s) { return s.writeInt("a", 1) && s.transaction([&] { return s.writeString("b", "two"); }); }, true},
        {"a nested body that gives up takes the outer one back",
         [](KeyValueStore& s) {
             s.writeInt("a", 1);
             // The inner body returns false because its write succeeded. That already dooms the
             // outer transaction, so the true returned below cannot commit "a" by itself.
             EXPECT_FALSE(s.transaction([&] { return !s.writeString("b", "two"); }));
             return true;  // the outer body carries on as if nothing happened
         },
         false},
        {"a clear that is taken back", [](KeyValueStore& s) { return !s.clearAll(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir caseDir;
        const std::string path = caseDir.file(kStoreFileName);
        KeyValueStore store(path);
        store.writeInt("kept", 5);
        EXPECT_EQ(store.transaction([&] { return c.body(store); }), c.commits);
        EXPECT_FALSE(store.inTransaction());
        const KeyValueStore next(path);
        // The same checks run on the store that did the work and on a fresh one. The cast gives
        // both pointers one type, which the braced list needs.
        for (const KeyValueStore* s : {static_cast<const KeyValueStore*>(&store), &next}) {
            EXPECT_EQ(s->readInt("a", 0), c.commits ? 1 : 0);
            EXPECT_EQ(s->readString("b", ""), c.commits ? "two" : "");
            EXPECT_EQ(s->readInt("kept", 0), 5);
        }
        EXPECT_TRUE(store.writeInt("after", 1)) << "the store takes writes again";
    }
}

// The exception must reach the caller unchanged, but only after the rollback. The final
// transaction shows that the store is not left stuck inside the old one.
TEST_F(KeyValueStoreTest, ABodyThatThrowsLeavesNothing) {
    KeyValueStore store(file);
    EXPECT_THROW(store.transaction([&]() -> bool {
        store.writeInt("a", 1);
        throw std::runtime_error("out of memory");
    }),
                 std::runtime_error);
    EXPECT_FALSE(store.inTransaction());
    EXPECT_FALSE(KeyValueStore(file).has("a"));
    EXPECT_FALSE(store.has("a"));
    EXPECT_TRUE(store.transaction([&] { return store.writeInt("a", 2); }));
}

// On a full disk a transaction's writes all go, with nothing kept for the run; a value an
// earlier failed write keeps stays kept, and inside the transaction the file's value counts.
TEST_F(KeyValueStoreTest, ATransactionOnAFullDiskKeepsNothingOfItsOwn) {
    test::PhoneDisk disk;
    { KeyValueStore{file}.writeInt("coins", 5); }
    // Opened while there is still room, so that the failures below come from the writes and not
    // from opening.
    KeyValueStore store(file);
    disk.fill();
    LogCapture log;
    EXPECT_FALSE(store.writeInt("coins", 9));  // kept for the run
    EXPECT_EQ(store.readInt("coins", 0), 9);
    int seen = 0;
    // The body reads 5 and tries to write 105. The value 9, kept from the failed write above, must
    // not be seen here, since a commit would then build on something the file never held.
    EXPECT_FALSE(store.transaction([&] {
        seen = store.readInt("coins", 0);
        return store.writeInt("coins", seen + 100) && store.writeInt("day", 3);
    }));
    EXPECT_GT(disk.refusals(), 0);
    EXPECT_EQ(seen, 5) << "the file's value, not the one kept for the run";
    EXPECT_TRUE(log.contains("full")) << log.lines().back();
    EXPECT_EQ(store.readInt("coins", 0), 9) << "the earlier kept value stays";
    EXPECT_FALSE(store.has("day")) << "nothing of the transaction is kept";
    disk.makeRoom();
    EXPECT_EQ(KeyValueStore(file).readInt("coins", 0), 5);
    // With room again the sum starts from the file's 5, not from the kept 9, so the result is 105
    // and not 109. The commit also replaces the kept value, which both reads below confirm.
    EXPECT_TRUE(store.transaction([&] { return store.writeInt("coins", store.readInt("coins", 0) + 100); }));
    EXPECT_EQ(store.readInt("coins", 0), 105) << "committed: the kept value gives way";
    EXPECT_EQ(KeyValueStore(file).readInt("coins", 0), 105);
}

// A store that could not use its file saves nothing, so no transaction commits there.
TEST_F(KeyValueStoreTest, ATransactionInAStoreThatCannotSaveIsTakenBack) {
    // The store's path runs through an ordinary file as if it were a folder, so it cannot be
    // created there and the store falls back to memory.
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    KeyValueStore store(dir.file("plain") + "/" + kStoreFileName);
    ASSERT_TRUE(store.unsaved());
    // The write itself works in memory, but the commit is refused because nothing was saved, and
    // the value goes too, as after any rollback.
    EXPECT_FALSE(store.transaction([&] { return store.writeInt("a", 1); }));
    EXPECT_FALSE(store.has("a"));
}

// Processes on one file each add to a counter many times over, read-check-write inside a
// transaction: every addition counts, none is lost to another process's write.
TEST_F(KeyValueStoreTest, ProcessesSharingTheFileTakeTurnsAndLoseNoUpdate) {
    constexpr int kProcesses = 4, kAdds = 25;
    { KeyValueStore{file}.writeInt("counter", 0); }
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(std::make_unique<Child>([&] {
            // Opened after the fork, since an SQLite connection must not be carried from one
            // process into another. The store that set up the counter was closed before the first
            // child started.
            KeyValueStore store(file);
            for (int i = 0; i < kAdds; ++i) {
                const bool added = store.transaction([&] {
                    // Read and write must lie in one transaction. Otherwise two processes could
                    // both read 7 and both write 8, and one addition would be gone.
                    const int seen = store.readInt("counter", -1);
                    usleep(200);  // the gap another process would write into
                    return store.writeInt("counter", seen + 1);
                });
                if (!added) return 1;
            }
            return 0;
        }));
    // All children have to finish before the total is read: 4 processes with 25 additions each
    // make 100.
    for (auto& child : children) {
        const int status = child->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process could not add: status " << status;
    }
    EXPECT_EQ(KeyValueStore(file).readInt("counter", 0), kProcesses * kAdds);
}

// --- Commit notices ----------------------------------------------------------------------

// The browser build copies the file to the page's storage on each notice: one per change that
// reached the file, none for a store that lives in memory.
TEST_F(KeyValueStoreTest, EachChangeThatReachedTheFileIsAnnouncedOnce) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> change;
    };
    const Case cases[] = {
        {"int", [](KeyValueStore& s) { EXPECT_TRUE(s.writeInt("k", 1)); }},
        {"float", [](KeyValueStore& s) { EXPECT_TRUE(s.writeFloat("k", 1.5f)); }},
        {"string", [](KeyValueStore& s) { EXPECT_TRUE(s.writeString("k", "v")); }},
        {"clear", [](KeyValueStore& s) { EXPECT_TRUE(s.clearAll()); }},
        {"flush", [](KeyValueStore& s) { s.flush(); }},
        {"a transaction of two writes",
         [](KeyValueStore& s) {
             EXPECT_TRUE(s.transaction([&] { return s.writeInt("a", 1) && s.writeInt("b", 2); }));
         }},
    };
    // One store serves all the cases, so each is judged by how far the counter moved and not by
    // its total. Two writes in a transaction move it by one, and so does a flush.
    KeyValueStore store(file);
    int notices = 0;
    store.setCommitted([&] { ++notices; });
    for (const Case& c : cases) {
        const int before = notices;
        c.change(store);
        EXPECT_EQ(notices, before + 1) << c.name;
    }
    // Taking the hook away must leave the store usable: the write goes through and the count stays
    // at six, one per case.
    store.setCommitted({});
    store.writeInt("k", 2);
    EXPECT_EQ(notices, int(std::size(cases))) << "an emptied hook is not called";
}

TEST_F(KeyValueStoreTest, AStoreInMemoryAnnouncesNothing) {
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    // Covers a store that was asked to live in memory and one that ended up there because its path
    // cannot be used. Neither has a file to copy, so even a flush stays silent.
    for (const std::string& path : {std::string(":memory:"), dir.file("plain") + "/" + kStoreFileName}) {
        KeyValueStore store(path);
        int notices = 0;
        store.setCommitted([&] { ++notices; });
        store.writeInt("k", 1);
        store.clearAll();
        store.flush();
        EXPECT_EQ(notices, 0) << path;
    }
}

// The browser build's copy of the file is safe only when the browser says so: the hook is told
// which commit it copies, and a confirmation covers that commit and every one before it.
TEST_F(KeyValueStoreTest, ACommitIsSafeOnceItsCopyIsConfirmed) {
    KeyValueStore store(file);
    std::vector<std::uint64_t> announced;
    // Reads the counter from inside the hook, so the commit must already be counted when the
    // notice goes out. The expected list 1, 2, 3 would otherwise start at 0.
    store.setCommitted([&] { announced.push_back(store.commits()); });
    EXPECT_TRUE(store.writeInt("a", 1));
    // The write happens and the body then gives up, so neither the counter nor the hook may react.
    EXPECT_FALSE(store.transaction([&] { return store.writeInt("b", 2) && false; })) << "rolled back: no commit";
    EXPECT_TRUE(store.transaction([&] { return store.writeInt("b", 2) && store.writeInt("c", 3); }));
    EXPECT_TRUE(store.writeString("d", "x"));
    EXPECT_EQ(announced, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(store.confirmed(), 0u);
    EXPECT_FALSE(store.allConfirmed());

    // Confirmations as the page sends them, in turn: late, repeated, out of order, past the end.
    const std::pair<std::uint64_t, std::uint64_t> confirmations[] = {{2, 2}, {2, 2}, {1, 2}, {0, 2}, {99, 3}};
    // Each pair holds the number sent and the confirmed count expected after it. Confirming 2
    // covers commits 1 and 2, the later 1 and 0 do not take that back, and 99 is held to the 3
    // commits that exist.
    for (const auto& [upTo, confirmed] : confirmations) {
        store.confirmSaved(upTo);
        EXPECT_EQ(store.confirmed(), confirmed) << "after confirming " << upTo;
    }
    EXPECT_TRUE(store.allConfirmed());
    // This is commit 4, while confirmations stand at 3.
    EXPECT_TRUE(store.writeInt("a", 2));
    EXPECT_FALSE(store.allConfirmed()) << "a new commit waits for its own confirmation";

    // With no hook the file is the save: a commit is safe when it returns.
    store.setCommitted({});
    EXPECT_TRUE(store.writeInt("a", 3));
    // Commit 5 counts as confirmed at once, and that also covers commit 4, which was still waiting
    // when the hook was taken away.
    EXPECT_EQ(store.confirmed(), store.commits());
    EXPECT_EQ(store.commits(), 5u);
    KeyValueStore memory(":memory:");
    memory.writeInt("a", 1);
    EXPECT_EQ(memory.commits(), 0u) << "nothing reaches a file";
    EXPECT_TRUE(memory.allConfirmed());
}

// --- Unreadable files ---------------------------------------------------------------------

// A real store several pages long, closed (so all of it is in the main file).
void makeRealStore(const std::string& file) {
    // 300 values of 100 characters make at least 30,000 bytes, so damage done 4096 bytes in or to
    // the last 12288 bytes hits real content and not the end of a tiny file.
    KeyValueStore store(file);
    for (int i = 0; i < 300; ++i) store.writeString("entry/" + std::to_string(i), std::string(100, char('a' + i % 26)));
}

// A store file changed by hand: it passes the integrity check, but its table is not the store's.
void alterStore(const std::string& file, const char* sql) {
    // The store is written and closed before SQLite opens the file directly, so the change is made
    // to a complete file with no other connection on it.
    makeRealStore(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closing the last connection folds a journal back into the main file, so the bytes the test
    // reads afterwards are the whole altered store.
    sqlite3_close(db);
}

// The function gets a path where nothing exists yet and must leave the damaged file there.
struct Damage {
    const char* name;
    std::function<void(const std::string&)> apply;
};

std::vector<Damage> damages() {
    return {
        {"random bytes",
         [](const std::string& file) {
             std::string bytes(8192, '\0');
             // A xorshift generator with a fixed start gives the same bytes on every run, so a
             // failure can be repeated. The start must not be 0, because the generator would then
             // produce nothing but zeros.
             std::uint32_t x = 2463534242u;
             for (char& c : bytes) {
                 x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                 c = char(x);
             }
             writeBytes(file, bytes);
         }},
        {"garbled header",
         [](const std::string& file) {
             makeRealStore(file);
             // The text is 16 characters long, exactly the length of the signature at the start of
             // an SQLite file, so the rest of the header stays as it was.
             writeBytes(file, "not a save file!");
         }},
        {"truncated mid-page",
         [](const std::string& file) {
             makeRealStore(file);
             // The extra 100 bytes keep the cut away from a page boundary, so the file ends inside
             // a page.
             fs::resize_file(file, fs::file_size(file) / 2 + 100);
         }},
        {"garbled pages",
         [](const std::string& file) {
             makeRealStore(file);
             // Bytes 4096 to 8191 are replaced. The header is intact, so the file still looks like
             // a database until its content is read.
             writeBytes(file, std::string(4096, '\x55'), 4096);
         }},
        {"rows out of key order, which only the full check finds (a fuzzer's find)",
         [](const std::string& file) {
             writeBytes(file, readBytes(std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../fuzz/corpus/store/regression-key-order"));
         }},
        {"a header that makes the file read-only (a fuzzer's find)",
         [](const std::string& file) {
             makeRealStore(file);
             // Byte 18 of an SQLite header is the write version. A number above the ones SQLite
             // knows lets it read the file but not write to it, so reading alone would not reveal
             // the problem.
             writeBytes(file, "\x03", 18);
         }},
        {"a trigger that drops every write",
         [](const std::string& file) {
             // RAISE(IGNORE) skips the row without reporting an error: the insert seems to succeed
             // and nothing is stored. The store has to notice that the value is missing, not just
             // check for an error code.
             alterStore(file, "CREATE TRIGGER lose BEFORE INSERT ON entries BEGIN SELECT RAISE(IGNORE); END");
         }},
        {"a column more that refuses every write",
         [](const std::string& file) {
             // The added column has no default and may not be null, so an insert that names just
             // the store's own columns fails.
             alterStore(file, "DROP TABLE entries; CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value NOT NULL, owner TEXT NOT NULL) WITHOUT ROWID");
         }},
        {"a check that refuses whole numbers",
         [](const std::string& file) {
             // Strings and floats can still be stored here and integers cannot, so a trial write
             // of one type is not enough to find it.
             alterStore(file, "DROP TABLE entries; CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                              "value NOT NULL CHECK(type <> 'int')) WITHOUT ROWID");
         }},
    };
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsMovedAsideAndAFreshStoreUsed) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        StoreDir caseDir;
        const std::string path = caseDir.file(kStoreFileName);
        damage.apply(path);
        // Taken before the store opens the path, because opening moves the file away. The copy is
        // later compared with the file that was set aside.
        const std::string damaged = readBytes(path);

        LogCapture log;
        LevelLog levels;
        {
            KeyValueStore store(path);
            EXPECT_TRUE(store.movedAside());
            EXPECT_FALSE(store.inMemory());
            EXPECT_TRUE(store.entries().empty());
            store.writeInt("coins", 9);
        }
        // One line of level Warning must name both the old path and the new one, so that the
        // player's save can be found again.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(levels.levels(), std::vector<LogLevel>{LogLevel::Warning});
        EXPECT_TRUE(log.contains(path));

        const std::string aside = movedAsideFile(caseDir.path());
        ASSERT_NE(aside, "");
        EXPECT_TRUE(log.contains(aside));
        // Set aside means untouched: neither the checks nor the fresh store may have written to
        // the damaged file.
        EXPECT_EQ(readBytes(aside), damaged);

        log.clear();
        // The fresh store was closed at the end of the block above, so this shows that the
        // replacement is an ordinary store that opens without another warning.
        KeyValueStore reopened(path);
        EXPECT_FALSE(reopened.movedAside());
        EXPECT_EQ(reopened.readInt("coins", 0), 9);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(KeyValueStoreTest, TheJournalGoesAsideWithItsFile) {
    makeRealStore(file);
    Child child([&]() -> int {
        KeyValueStore store(file);
        store.writeInt("coins", 1);
        _exit(0); // never closed: leaves save.db-wal behind
    });
    // A wait status of 0 means a normal exit with code 0, so this one comparison covers both.
    ASSERT_EQ(child.wait(), 0);
    // Copied now, before any store opens the path again, since opening could replay or remove the
    // journal.
    const std::string journal = readBytes(file + "-wal");
    ASSERT_FALSE(journal.empty());
    // The last pages hold the "entry/..." rows, which the journal does not cover.
    const auto size = std::streamoff(fs::file_size(file));
    writeBytes(file, std::string(3 * 4096, '\x55'), size - 3 * 4096);
    const std::string damaged = readBytes(file);

    // Three things could go wrong here: the journal could be written into the damaged file, be
    // left behind, or be replayed into the new store. The checks below rule them out in turn, the
    // last by the absence of "coins", which was written to the journal alone.
    KeyValueStore store(file);
    ASSERT_TRUE(store.movedAside());
    const std::string aside = movedAsideFile(dir.path());
    ASSERT_NE(aside, "");
    EXPECT_EQ(readBytes(aside), damaged) << "nothing may be checkpointed into the damaged file";
    ASSERT_TRUE(fs::exists(aside + "-wal"));
    EXPECT_EQ(readBytes(aside + "-wal"), journal);
    EXPECT_FALSE(store.has("coins")) << "the old journal must not be replayed into the fresh store";
}

TEST_F(KeyValueStoreTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
    // Writing an empty string still creates the file, so the store finds one of zero bytes. SQLite
    // treats that as a new database.
    writeBytes(file, "");
    LogCapture log;
    KeyValueStore store(file);
    EXPECT_FALSE(store.movedAside());
    EXPECT_TRUE(log.lines().empty());
    store.writeInt("coins", 3);
    EXPECT_EQ(store.readInt("coins", 0), 3);
}

// For its scope, file permissions apply to this thread even when it runs as root (tests often
// do): its file-system user becomes "nobody". Does nothing for other users, whom the
// permission bits stop anyway.
class WithoutRootsFileAccess {
public:
    WithoutRootsFileAccess() {
        if (geteuid() == 0) {
            // Only the file-system user changes and the effective user stays root, which is what
            // lets the destructor switch back. On Linux, leaving user 0 this way also drops root's
            // right to pass over permission bits.
            setfsuid(65534);
            changed_ = true;
        }
    }
    ~WithoutRootsFileAccess() {
        if (changed_) setfsuid(0);
    }
    WithoutRootsFileAccess(const WithoutRootsFileAccess&) = delete;
    WithoutRootsFileAccess& operator=(const WithoutRootsFileAccess&) = delete;

private:
    bool changed_ = false;
};

// A path SQLite cannot open at all is no damaged file: nothing is moved aside, one error is
// logged, and play goes on in memory, each write saying it was not saved.
TEST_F(KeyValueStoreTest, AFileThatCannotBeOpenedIsLeftAsItIsAndPlayGoesOnInMemory) {
    struct Case {
        const char* name;
        std::function<std::string(StoreDir&)> prepare;  // gives the store's path
        const char* why;                               // in the log line
        bool permissions = false;                      // as a user the permission bits stop
    };
    const Case cases[] = {
        {"a path through a file",
         [](StoreDir& d) {
             writeBytes(d.file("blocker"), "a file, not a directory");
             return d.file("blocker") + "/" + kStoreFileName;
         },
         "Not a directory"},
        {"a folder where the file should be",
         [](StoreDir& d) {
             fs::create_directory(d.file(kStoreFileName));
             return d.file(kStoreFileName);
         },
         "Is a directory"},
        {"a saved file without permission to open it",
         [](StoreDir& d) {
             {
                 // The inner block closes the store before the permissions go, so the saved 7 is
                 // in the main file and no journal is left beside it.
                 KeyValueStore earlier(d.file(kStoreFileName));
                 earlier.writeInt("coins", 7);
             }
             fs::permissions(d.path(), fs::perms::all);  // the folder stays open to everyone
             fs::permissions(d.file(kStoreFileName), fs::perms::none);
             return d.file(kStoreFileName);
         },
         "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir caseDir;
        const std::string path = c.prepare(caseDir);
        LogCapture log;
        LevelLog levels;
        {
            // Declared before the store and therefore destroyed after it: opening, writing and
            // closing all happen without root's access.
            std::optional<WithoutRootsFileAccess> asNobody;
            if (c.permissions) asNobody.emplace();
            KeyValueStore store(path);
            // Checked before the first write, so the single error comes from opening the store.
            EXPECT_EQ(levels.levels(), std::vector<LogLevel>{LogLevel::Error});
            EXPECT_TRUE(log.contains("memory")) << log.lines().front();
            EXPECT_TRUE(log.contains(c.why)) << log.lines().front();
            EXPECT_TRUE(store.inMemory());
            EXPECT_TRUE(store.unsaved());
            EXPECT_FALSE(store.movedAside());
            // The result says the value was not saved, yet the next read gives 4: the game can go
            // on with it until the run ends.
            EXPECT_FALSE(store.writeInt("coins", 4));
            EXPECT_EQ(store.readInt("coins", 0), 4);
        }
        EXPECT_EQ(movedAsideFile(caseDir.path()), "");
        std::error_code ec;
        // Gives the file back its permissions so that it can be read below. The error code absorbs
        // the failure for the path that leads through a file.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
        // True for the permission case alone, where a save existed before. The 7 also shows that
        // the 4 written in memory did not reach it.
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(KeyValueStore(path).readInt("coins", 0), 7) << "the save is intact";
        }
    }
}

// A save the player may read but not write is left as it is, and the log line gives the reason
// of the write it refused, not what later calls on the connection left behind. In a child that
// is not root, for whom access checks would pass.
TEST_F(KeyValueStoreTest, AReadOnlySaveIsLoggedWithTheRefusedWritesReason) {
    {
        KeyValueStore earlier(file);
        earlier.writeInt("coins", 7);
    }
    // With the folder open to everyone, the refusal has to come from the file's own permissions
    // and not from the folder.
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    enum Result { Ok, StillRoot, NotInMemory, NoReason, Moved };
    Child child([&] {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return StillRoot;
        LogCapture log;
        KeyValueStore store(file);
        if (!store.inMemory() || !store.unsaved()) return NotInMemory;
        if (store.movedAside()) return Moved;
        // "not an error" is SQLite's text for success. It would appear if the message were fetched
        // after a later call on the connection had already replaced the reason.
        if (log.lines().size() != 1 || !log.contains("readonly database") || log.contains("not an error")) {
            // The parent sees an exit code and nothing else, so the child prints the lines it got
            // before reporting the failure.
            for (const std::string& line : log.lines()) fprintf(stderr, "%s\n", line.c_str());
            return NoReason;
        }
        return Ok;
    });
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), Ok) << "0 ok, 1 still root, 2 not in memory, 3 the reason is not logged, 4 moved aside";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(KeyValueStore(file).readInt("coins", 0), 7) << "the save is intact";
}

// --- Data directory --------------------------------------------------------------------------

// Sets the variables the data directory depends on, and puts them and the working directory
// back afterwards.
class DataDirectoryTest : public ::testing::Test {
protected:
    // The working directory is put back here, in the destructor's body, before the member dir
    // removes the temporary folder a test may have moved into.
    ~DataDirectoryTest() override {
        restore("XDG_DATA_HOME", xdg_);
        restore("HOME", home_);
        fs::current_path(cwd_);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        // No value and an empty value are different things: the first removes the variable and the
        // second sets it to "", which one of the cases needs.
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    StoreDir dir;

private:
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        // The text is copied, since a later setenv may invalidate the pointer that getenv
        // returned.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) { set(name, value); }

    // Read when the fixture is constructed, before a test body can change anything.
    std::optional<std::string> xdg_ = saved("XDG_DATA_HOME");
    std::optional<std::string> home_ = saved("HOME");
    fs::path cwd_ = fs::current_path();
};

// The cases fix the order: a given override, then an absolute XDG_DATA_HOME, then HOME with
// ".local/share", and last a folder in the working directory. The override is used as it stands,
// without the app id added.
TEST_F(DataDirectoryTest, TheFirstUsableBaseWinsAndIsCreated) {
    const std::string base = dir.path().string();
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string override, expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", base + "/xdg", base + "/home", "", base + "/xdg/com.tolvane.tapstride"},
        {"relative XDG_DATA_HOME is ignored", "rel/xdg", base + "/home", "",
         base + "/home/.local/share/com.tolvane.tapstride"},
        {"HOME", std::nullopt, base + "/home", "", base + "/home/.local/share/com.tolvane.tapstride"},
        {"empty HOME is ignored", "", "", "", "./.tapstride-data"},
        {"override", base + "/xdg", base + "/home", base + "/given/deep", base + "/given/deep"},
    };
    // The last resort is a relative path, so the test moves into its own directory to have the
    // folder created there and removed with it.
    fs::current_path(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(DataDirectory::resolve("com.tolvane.tapstride", c.override), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST_F(DataDirectoryTest, AnAppIdCannotLeaveTheBase) {
    set("XDG_DATA_HOME", (dir.path() / "xdg").string());
    // Each id would be empty, lead to another folder, be hidden, hold a character that is refused,
    // or be too long: 256 characters is one more than a Linux file name may have. The id with a
    // NUL needs its length given, or it would arrive as a plain "a".
    const std::string bad[] = {"", ".", "..", "../escape", "a/b", "/abs", ".hidden", "a\\b", "a b",
                               std::string("a\0b", 3), std::string(256, 'a')};
    for (const std::string& appId : bad) {
        SCOPED_TRACE(appId);
        LogCapture log;
        EXPECT_EQ(DataDirectory::resolve(appId, ""), "");
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The id is checked before anything is created, so even the base folder is missing.
    // "../escape" below xdg would have landed beside it, which the next line looks for.
    EXPECT_FALSE(fs::exists(dir.path() / "xdg"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape"));
    EXPECT_TRUE(DataDirectory::isValidAppId("com.tolvane.tapstride_2-beta"));
}

TEST_F(DataDirectoryTest, ADirectoryThatCannotBeMadeIsAnError) {
    // The base is an ordinary file, so no folder can be created below it.
    writeBytes(dir.file("blocker"), "x");
    set("XDG_DATA_HOME", dir.file("blocker"));
    LogCapture log;
    EXPECT_EQ(DataDirectory::resolve("com.tolvane.tapstride", ""), "");
    // Counted before the next call, which may log a line of its own.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(userDataDirectory("x", dir.file("blocker")), "") << "an override that is a file";
}

} // namespace
} // namespace ts

// KeyValueStore: the game's saved progress, and the only place it is kept.
//
// Integer (32-bit), float and string values under case-sensitive keys, in one SQLite file
// (WAL journal, synchronous=FULL). Every write is committed before it returns, so a crash or a
// kill loses nothing that was written. Failures never throw into the game: they are logged,
// writes tell their caller, and play goes on. One connection with cached statements: main
// thread only. Processes that share the file (runs on one data folder, the save command) take
// turns: a read-check-write goes in transaction(), so no two of them act on the same values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ts {

// The store's file name inside the user's data directory.
inline constexpr const char* kStoreFileName = "save.db";

class KeyValueStore {
public:
    // Opens (creating if needed) the store file. ":memory:" gives a store that lives in memory
    // (tests). A file SQLite cannot open, one that fails its integrity check, one whose schema is
    // not exactly the store's table (a trigger, an index, a column more), or one that refuses a
    // write although the file may be written (its header says read-only) is moved aside
    // (renamed to "<file>.corrupt-<UTC yyyymmdd-hhmmss>", with its -wal/-shm companions) with
    // exactly one log line (Log::warning), and a fresh empty store is used: play goes on.
    // A file or folder SQLite cannot open at all (no permission, a folder in its place, a path
    // through a file) is left as it is: one Log::error, and the store lives in memory for this
    // run, as it does when not even a fresh file can be made there.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::string& path() const { return path_; }

    // The fallback comes back for an absent key and for a key stored with another type.
    int readInt(std::string_view key, int fallback) const;
    float readFloat(std::string_view key, float fallback) const;
    std::string readString(std::string_view key, std::string_view fallback) const;

    // Committed when they return. A key written with another type changes type. True when the
    // value was saved. False when it could not be (disk full, read-only file, or a store that
    // lives in memory because its file could not be used): an error naming the key is logged,
    // and the value is still kept for this run, so reads give it back until the game quits.
    bool writeInt(std::string_view key, int value);
    bool writeFloat(std::string_view key, float value);
    bool writeString(std::string_view key, std::string_view value);

    bool has(std::string_view key) const;
    // One transaction. False when it did not happen (logged): every value stays as it was.
    bool clearAll();
    // Writes are already committed; this checkpoints the journal into the file (call it when
    // the game goes to the background or quits). Inside a transaction it waits for the commit.
    void flush();

    // Runs `body` as one transaction: every write inside it lands, or none does. It takes the
    // file's write lock before the body runs (BEGIN IMMEDIATE), so another process on the same
    // file waits (up to the busy timeout) rather than read values about to change; the body must
    // be short. Inside, reads give the file's values as they are now, and values that earlier
    // failed writes keep for the run do not stand in for them. True when it committed. False,
    // with nothing written and nothing kept for the run, when the body returns false, when a
    // read or write inside it fails (every later write in it is refused), when the commit fails,
    // or when the lock could not be had (logged); the committed hook runs once, after the commit.
    // Called from inside a body, the inner body joins the open transaction: its writes commit or
    // roll back with the outer one, and its false makes the outer one roll back; it returns
    // whether the outer one can still commit.
    bool transaction(const std::function<bool()>& body);
    bool inTransaction() const { return depth_ > 0; }

    // Every entry, sorted by key, for the save command: key, type name ("int", "float",
    // "string"), value as text (floats in the shortest form that reads back exactly).
    struct Entry {
        std::string key;
        std::string type;
        std::string value;
    };
    std::vector<Entry> entries() const;

    // Called after each write, clear or flush that reached the file (the browser build copies
    // the file to the page's storage then). Empty: nothing is called.
    void setCommitted(std::function<void()> hook) { committed_ = std::move(hook); }
    // Commits that reached the file this run, counted from 1 (the hook's is commits() while it
    // runs), and how many of them are safe. Without a hook a commit is safe when it returns;
    // with one, the hook's owner says when its copy is kept: confirmSaved(n) for all up to n
    // (a number past the last commit counts as the last, and confirmed ones stay confirmed).
    std::uint64_t commits() const { return commits_; }
    std::uint64_t confirmed() const { return confirmed_; }
    bool allConfirmed() const { return confirmed_ == commits_; }
    void confirmSaved(std::uint64_t upTo);

    // True when the file was unreadable and moved aside at open.
    bool movedAside() const { return movedAside_; }
    // True when nothing reaches a file: ":memory:", or the file could not be used at all.
    bool inMemory() const { return inMemory_; }
    // True when writes cannot be saved: the file could not be used at all (not ":memory:").
    bool unsaved() const { return fallback_; }

private:
    enum class Opened { Ok, Unreadable, Failed };
    Opened open(const std::string& file, std::string& why);
    void close();
    bool moveAside(std::string& target, std::string& why);
    bool findRow(std::string_view key, std::string_view type) const;
    bool commitWrite(std::string_view key);
    // A value a write could not save, kept for the run: its type and the value as bound.
    struct Kept {
        std::string_view type;
        std::int64_t number = 0;
        std::string text;
    };
    const Kept* kept(std::string_view key) const;
    bool keep(std::string_view key, bool saved, Kept value);
    bool endTransaction(bool commit);
    void announceCommit();

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    bool movedAside_ = false;
    bool inMemory_ = false;
    bool fallback_ = false;  // in memory because the file could not be used
    std::map<std::string, Kept, std::less<>> kept_;
    std::function<void()> committed_;
    std::uint64_t commits_ = 0;
    std::uint64_t confirmed_ = 0;
    // The open transaction: how deep the bodies run, whether it can still commit, and what waits
    // for its commit.
    int depth_ = 0;
    mutable bool doomed_ = false;  // a read or write inside it failed, or a body gave up
    bool cleared_ = false;
    bool flushWanted_ = false;
    std::vector<std::string> written_;
};

} // namespace ts

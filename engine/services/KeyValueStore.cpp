#include "engine/services/KeyValueStore.hpp"

#include "engine/core/Log.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace ts {
namespace {

constexpr const char* kMemoryPath = ":memory:";
// Another game process (the save command while the game runs, another run on the same data
// folder) holds the lock only for one short write or transaction; waiting this long never
// stalls a frame in practice.
constexpr int kBusyTimeoutMs = 2000;

constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kString = "string";

// A float is kept as its 32-bit pattern in an integer: SQLite stores a NaN as NULL, so a REAL
// would not give every float back bit for bit.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS entries("
                                "key TEXT PRIMARY KEY NOT NULL, "
                                "type TEXT NOT NULL, "
                                "value NOT NULL) WITHOUT ROWID";

void resetStatement(sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// Leaves a cached statement ready for its next use however the caller returns.
using StatementReset = std::unique_ptr<sqlite3_stmt, decltype(&resetStatement)>;
StatementReset resetOnExit(sqlite3_stmt* statement) { return StatementReset(statement, &resetStatement); }

// The bound text must outlive the step: bindings are cleared on reset right after it.
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may have no data pointer, and SQLite binds a null pointer as NULL.
    const char* data = text.data() ? text.data() : "";
    sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, std::size_t(sqlite3_column_bytes(statement, column)));
}

bool floatBits(sqlite3_stmt* statement, int column, std::uint32_t& bits) {
    if (sqlite3_column_type(statement, column) != SQLITE_INTEGER) return false;
    const sqlite3_int64 value = sqlite3_column_int64(statement, column);
    if (value < 0 || value > sqlite3_int64(std::numeric_limits<std::uint32_t>::max())) return false;
    bits = std::uint32_t(value);
    return true;
}

std::string floatText(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// First column of the first row ("" when there is none); SQLITE_OK unless the step failed, and
// then `why` holds its message, taken before the statement is finalized.
int firstRow(sqlite3* db, const char* sql, std::string& text, std::string& why) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) text = columnText(statement, 0);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return rc;
}

// integrity_check gives one problem per line under "*** in database main ***" headings; the first
// problem says enough for a log line.
std::string firstProblem(const std::string& verdict) {
    std::size_t start = 0;
    while (start < verdict.size()) {
        std::size_t end = verdict.find('\n', start);
        if (end == std::string::npos) end = verdict.size();
        if (verdict.compare(start, 3, "***") != 0) {
            const bool more = verdict.find('\n', end) != std::string::npos;
            return verdict.substr(start, end - start) + (more ? " ..." : "");
        }
        start = end + 1;
    }
    return verdict;
}

// What SQLite keeps of kSchema. Anything else in the file (a trigger, an index, another column,
// a CHECK) may refuse or drop rows while every write seems to pass, so such a file is not ours.
constexpr std::string_view kStoredSchema = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                                           "value NOT NULL) WITHOUT ROWID";

// Empty when the file holds exactly the store's table; else what is wrong, for the log line.
// A failing step leaves its message in `why`.
int schemaProblem(sqlite3* db, std::string& problem, std::string& why) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &statement, nullptr);
    bool table = false;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
        const std::string type = columnText(statement, 0), name = columnText(statement, 1);
        if (type == "table" && name == "entries" && columnText(statement, 2) == kStoredSchema) {
            table = true;
        } else if (problem.empty()) {
            problem = type == "table" && name == "entries" ? std::string("schema: the table \"entries\" is not the store's")
                                                           : "schema: unexpected " + type + " \"" + name + "\"";
        }
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    if (rc == SQLITE_OK && problem.empty() && !table) problem = "schema: no table \"entries\"";
    return rc;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

} // namespace

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    std::string why;
    Opened opened = open(path_, why);
    if (opened == Opened::Ok) {
        inMemory_ = path_ == kMemoryPath;
        return;
    }
    close();

    std::error_code ec;
    if (opened == Opened::Unreadable && path_ != kMemoryPath && std::filesystem::is_regular_file(path_, ec)) {
        std::string target;
        std::string moveError;
        if (moveAside(target, moveError)) {
            movedAside_ = true;
            Log::warningf("save store ", path_, " could not be read (", why, "): moved it aside to ", target,
                          " and started an empty store");
            opened = open(path_, why);
            if (opened == Opened::Ok) return;
            close();
        } else {
            why += "; moving it aside failed: " + moveError;
        }
    }

    Log::errorf("save store ", path_, " cannot be used (", why, "): progress is kept in memory only until the game quits");
    inMemory_ = true;
    fallback_ = true;
    if (open(kMemoryPath, why) != Opened::Ok) {
        close();
        Log::errorf("save store: not even a store in memory could be opened (", why, ")");
    }
}

KeyValueStore::~KeyValueStore() { close(); }

KeyValueStore::Opened KeyValueStore::open(const std::string& file, std::string& why) {
    // `reason` is the failing call's own message when more ran on the connection since.
    auto failed = [&](int rc, const std::string& reason = {}) {
        why = !reason.empty() ? reason : db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        switch (rc & 0xff) {
        // What the file holds is at fault: move it aside.
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR: // our own statements fail only on a schema that is not ours
            return Opened::Unreadable;
        // Could not be opened at all (no permission, a folder, a path through a file), busy,
        // read-only, I/O, full, out of memory: the file may be fine, leave it be.
        default:
            if (const int err = db_ ? sqlite3_system_errno(db_) : 0; err != 0 && (rc & 0xff) == SQLITE_CANTOPEN)
                why += std::string(" (") + std::strerror(err) + ")";
            return Opened::Failed;
        }
    };

    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    // Closing checkpoints the journal into the file: not into one that may be damaged, whose
    // journal must go aside with it untouched. Allowed again once the file passed.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::string verdict, reason;
    // The full check, not quick_check: a table whose rows are out of key order passes the quick
    // one, and then a read finds no row that a listing shows. The store is small; it costs little.
    if ((rc = firstRow(db_, "PRAGMA integrity_check", verdict, reason)) != SQLITE_OK) return failed(rc, reason);
    if (verdict != "ok") {
        why = "integrity check: " + firstProblem(verdict);
        return Opened::Unreadable;
    }
    std::string mode;
    if ((rc = firstRow(db_, "PRAGMA journal_mode=WAL", mode, reason)) != SQLITE_OK) return failed(rc, reason);
    if (mode != "wal" && file != kMemoryPath)
        Log::infof("save store ", file, ": journal mode is ", mode, " (no WAL on this file system)");
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    if ((rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    std::string problem;
    if ((rc = schemaProblem(db_, problem, reason)) != SQLITE_OK) return failed(rc, reason);
    if (!problem.empty()) {
        why = problem;
        return Opened::Unreadable;
    }
    // A file we may write whose header says it is read-only (a newer write version) would lose
    // every write: found out now by a write that is taken back.
    if ((rc = sqlite3_exec(db_, "SAVEPOINT probe", nullptr, nullptr, nullptr)) != SQLITE_OK) return failed(rc);
    rc = sqlite3_exec(db_, "INSERT OR REPLACE INTO entries(key, type, value) VALUES('', 'probe', 0)", nullptr, nullptr, nullptr);
    const std::string refused = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
    const int back = sqlite3_exec(db_, "ROLLBACK TO probe; RELEASE probe", nullptr, nullptr, nullptr);
    if (back != SQLITE_OK && rc == SQLITE_OK) reason = sqlite3_errmsg(db_);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_READONLY && (file == kMemoryPath || ::access(file.c_str(), W_OK) == 0)) {
            why = "the file refuses writes: " + refused;
            return Opened::Unreadable;
        }
        return failed(rc, refused);
    }
    if (back != SQLITE_OK) return failed(back, reason);

    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&upsert_, "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&select_, "SELECT value FROM entries WHERE key = ?1 AND type = ?2"},
        {&exists_, "SELECT 1 FROM entries WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM entries"},
        {&list_, "SELECT key, type, value FROM entries ORDER BY key"},
    };
    for (const auto& [statement, sql] : statements) {
        rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Opened::Ok;
}

void KeyValueStore::close() {
    for (sqlite3_stmt** statement : {&upsert_, &select_, &exists_, &deleteAll_, &list_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    // The last connection to close checkpoints the journal and removes it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool KeyValueStore::moveAside(std::string& target, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string base = path_ + ".corrupt-" + utcStamp();
    target = base;
    // Twice in the same second must not overwrite the first copy.
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);

    fs::rename(path_, target, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string from = path_ + companion;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target + companion, ec);
        // An old journal left beside the fresh store would be replayed into it.
        if (ec) fs::remove(from, ec);
    }
    return true;
}

bool KeyValueStore::findRow(std::string_view key, std::string_view type) const {
    if (!select_) return false;
    bindText(select_, 1, key);
    bindText(select_, 2, type);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        Log::errorf("save store: cannot read \"", key, "\": ", sqlite3_errmsg(db_));
        if (depth_ > 0) doomed_ = true;  // a check on a value that could not be read decides nothing
    }
    return false;
}

// Inside a transaction the file's values count, not what this run kept of its failed writes.
const KeyValueStore::Kept* KeyValueStore::kept(std::string_view key) const {
    if (kept_.empty() || depth_ > 0) return nullptr;
    auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : &it->second;
}

bool KeyValueStore::keep(std::string_view key, bool saved, Kept value) {
    if (depth_ > 0) {
        // Nothing is kept from a transaction: its writes stand or fall together at its end.
        if (!saved || fallback_) {
            doomed_ = true;
            return false;
        }
        written_.emplace_back(key);
        return true;
    }
    if (saved) {
        // In a store that lives in memory the value is held, but not saved.
        kept_.erase(std::string(key));
        return !fallback_;
    }
    kept_.insert_or_assign(std::string(key), std::move(value));
    return false;
}

int KeyValueStore::readInt(std::string_view key, int fallback) const {
    if (const Kept* k = kept(key)) return k->type == kInt ? int(k->number) : fallback;
    const auto reset = resetOnExit(select_);
    if (!findRow(key, kInt) || sqlite3_column_type(select_, 0) != SQLITE_INTEGER) return fallback;
    const sqlite3_int64 value = sqlite3_column_int64(select_, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return fallback;
    return int(value);
}

float KeyValueStore::readFloat(std::string_view key, float fallback) const {
    if (const Kept* k = kept(key)) return k->type == kFloat ? std::bit_cast<float>(std::uint32_t(k->number)) : fallback;
    const auto reset = resetOnExit(select_);
    std::uint32_t bits = 0;
    if (!findRow(key, kFloat) || !floatBits(select_, 0, bits)) return fallback;
    return std::bit_cast<float>(bits);
}

std::string KeyValueStore::readString(std::string_view key, std::string_view fallback) const {
    if (const Kept* k = kept(key)) return k->type == kString ? k->text : std::string(fallback);
    const auto reset = resetOnExit(select_);
    if (!findRow(key, kString) || sqlite3_column_type(select_, 0) != SQLITE_TEXT) return std::string(fallback);
    return columnText(select_, 0);
}

bool KeyValueStore::writeInt(std::string_view key, int value) {
    if (upsert_) {
        bindText(upsert_, 1, key);
        bindText(upsert_, 2, kInt);
        sqlite3_bind_int64(upsert_, 3, value);
    }
    return keep(key, commitWrite(key), Kept{kInt, value, {}});
}

bool KeyValueStore::writeFloat(std::string_view key, float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (upsert_) {
        bindText(upsert_, 1, key);
        bindText(upsert_, 2, kFloat);
        sqlite3_bind_int64(upsert_, 3, sqlite3_int64(bits));
    }
    return keep(key, commitWrite(key), Kept{kFloat, std::int64_t(bits), {}});
}

bool KeyValueStore::writeString(std::string_view key, std::string_view value) {
    if (upsert_) {
        bindText(upsert_, 1, key);
        bindText(upsert_, 2, kString);
        bindText(upsert_, 3, value);
    }
    return keep(key, commitWrite(key), Kept{kString, 0, std::string(value)});
}

// Outside a transaction the step is its own commit: done means on disk.
bool KeyValueStore::commitWrite(std::string_view key) {
    if (!upsert_) {
        Log::errorf("save store: \"", key, "\" was not saved: no store is open (kept until the game quits)");
        return false;
    }
    const auto reset = resetOnExit(upsert_);
    if (doomed_) {
        // After a failed write SQLite may have ended the transaction itself: stepping now would
        // commit this write on its own.
        Log::errorf("save store: \"", key, "\" was not saved: an earlier write of its transaction failed");
        return false;
    }
    if (sqlite3_step(upsert_) == SQLITE_DONE) {
        if (depth_ == 0) announceCommit();
        return true;
    }
    Log::errorf("save store: \"", key, "\" was not saved: ", sqlite3_errmsg(db_),
                depth_ > 0 ? " (its transaction is rolled back)" : " (kept until the game quits)");
    return false;
}

bool KeyValueStore::has(std::string_view key) const {
    if (kept(key)) return true;
    if (!exists_) return false;
    const auto reset = resetOnExit(exists_);
    bindText(exists_, 1, key);
    const int rc = sqlite3_step(exists_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::errorf("save store: cannot read \"", key, "\": ", sqlite3_errmsg(db_));
        if (depth_ > 0) doomed_ = true;
    }
    return rc == SQLITE_ROW;
}

// One statement, so one transaction: all entries go, or none.
bool KeyValueStore::clearAll() {
    if (!deleteAll_) {
        Log::error("save store: not cleared: no store is open");
        return false;
    }
    const auto reset = resetOnExit(deleteAll_);
    if (doomed_) {
        Log::error("save store: not cleared: an earlier write of its transaction failed");
        return false;
    }
    if (sqlite3_step(deleteAll_) != SQLITE_DONE) {
        Log::errorf("save store: not cleared: ", sqlite3_errmsg(db_));
        if (depth_ > 0) doomed_ = true;
        return false;
    }
    if (depth_ > 0) {
        cleared_ = true;
        written_.clear();
        return !(doomed_ = fallback_);
    }
    kept_.clear();
    announceCommit();
    return !fallback_;
}

void KeyValueStore::flush() {
    if (!db_) return;
    if (depth_ > 0) {
        flushWanted_ = true;
        return;
    }
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Busy: another process is reading; the journal is checkpointed by a later flush or close.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) Log::errorf("save store: checkpoint failed: ", sqlite3_errmsg(db_));
    else
        announceCommit();
}

bool KeyValueStore::transaction(const std::function<bool()>& body) {
    if (depth_ > 0) {
        ++depth_;
        const bool ok = body();
        --depth_;
        if (!ok) doomed_ = true;
        return !doomed_;
    }
    if (!db_) {
        Log::error("save store: nothing was saved: no store is open");
        return false;
    }
    // The busy timeout applies: another process's transaction is waited for.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::errorf("save store: nothing was saved: cannot begin a transaction: ", sqlite3_errmsg(db_));
        return false;
    }
    depth_ = 1;
    doomed_ = cleared_ = flushWanted_ = false;
    written_.clear();
    // A body that throws leaves nothing behind either.
    struct Unwind {
        KeyValueStore& store;
        bool armed = true;
        ~Unwind() {
            if (armed) store.endTransaction(false);
        }
    } unwind{*this};
    const bool ok = body();
    unwind.armed = false;
    return endTransaction(ok && !doomed_);
}

bool KeyValueStore::endTransaction(bool commit) {
    depth_ = 0;
    if (commit && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log::errorf("save store: nothing was saved: the transaction did not commit: ", sqlite3_errmsg(db_));
        commit = false;
    }
    // A failed write or commit may already have ended it.
    if (!commit && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    doomed_ = false;
    const bool flush = flushWanted_;
    flushWanted_ = false;
    if (!commit) {
        written_.clear();
        cleared_ = false;
        return false;
    }
    if (cleared_) kept_.clear();
    for (const std::string& key : written_) kept_.erase(key);
    written_.clear();
    cleared_ = false;
    announceCommit();
    if (flush) this->flush();
    return true;
}

// A store in memory has nothing to copy or confirm. With no hook the file is the save itself,
// safe on disk once the commit returned.
void KeyValueStore::announceCommit() {
    if (inMemory_) return;
    ++commits_;
    if (committed_)
        committed_();
    else
        confirmed_ = commits_;
}

void KeyValueStore::confirmSaved(std::uint64_t upTo) { confirmed_ = std::clamp(upTo, confirmed_, commits_); }

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
    std::vector<Entry> result;
    if (!list_) return result;
    const auto reset = resetOnExit(list_);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        Entry entry{columnText(list_, 0), columnText(list_, 1), {}};
        std::uint32_t bits = 0;
        if (entry.type == kFloat && floatBits(list_, 2, bits))
            entry.value = floatText(std::bit_cast<float>(bits));
        else
            entry.value = columnText(list_, 2);
        result.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) Log::errorf("save store: cannot list the entries: ", sqlite3_errmsg(db_));
    return result;
}

} // namespace ts

// PhoneDisk: for its scope, the files SQLite opens in this process sit on a disk like a
// phone's: it may be nearly full, and its syncs may be slow. Once full, a write that would make
// the files take more than they did fails with SQLITE_FULL, the way SQLite's own file layer
// reports a full disk, and room comes back as they shrink (a journal truncated by a checkpoint,
// a file deleted) or when the test makes some. Connections opened before it stay on the real
// disk. One at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct sqlite3_file;
struct sqlite3_vfs;

namespace ts::test {

class PhoneDisk {
public:
    PhoneDisk();
    ~PhoneDisk();
    PhoneDisk(const PhoneDisk&) = delete;
    PhoneDisk& operator=(const PhoneDisk&) = delete;

    // From now on the files may take no byte more than they take now.
    void fill();
    // As much room as the real disk has.
    void makeRoom();
    // Every sync takes this long more (flash storage that is slow to commit).
    void slowSyncs(std::chrono::milliseconds extra) { syncDelay_ = extra; }
    // Bytes the files opened through it take (temporary files without a name are left out).
    std::int64_t used() const;
    // Writes refused since it was made.
    int refusals() const { return refusals_; }

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir);
    static int write(sqlite3_file* file, const void* data, int amount, long long offset);
    static int truncate(sqlite3_file* file, long long size);
    static int close(sqlite3_file* file);
    static int sync(sqlite3_file* file, int flags);

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs* vfs_ = nullptr;
    std::map<std::string, std::int64_t> sizes_;  // by file name
    std::optional<std::int64_t> capacity_;
    int refusals_ = 0;
    std::chrono::milliseconds syncDelay_{0};
};

} // namespace ts::test

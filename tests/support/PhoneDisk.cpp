/*
 * Stands between SQLite and the default file layer as a VFS of its own, wrapping each real file so
 * that growth can be refused and syncs slowed while the bytes still go to the real file. Opening a
 * named file records its size; writes, truncations and deletions keep that record current, and the
 * limit is checked against its sum. The callbacks are static and reach the one live object through
 * a shared pointer. Connections opened through it must therefore be closed before it is destroyed.
 */
#include "tests/support/PhoneDisk.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <thread>
#include <stdexcept>

namespace ts::test {
namespace {

// Set before the VFS is registered and cleared after it is unregistered, since open, remove,
// write, truncate and sync read it unchecked.
PhoneDisk* current = nullptr;

// Everything but the writes, the syncs and the size changes goes straight to the real file.
sqlite3_file* realOf(sqlite3_file* file);

int readFile(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int lockFile(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int unlockFile(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int checkReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int sectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int characteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page); }

// Ours first, the real file's own state after it.
struct File {
    sqlite3_file base;
    std::string* name;  // null: a temporary file
    // Marks only where the real file's state begins; its length comes from szOsFile. The alignment
    // lets the real layer place its own struct here.
    alignas(8) unsigned char real[1];
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + offsetof(File, real));
}

sqlite3_io_methods methods = {};

} // namespace

PhoneDisk::PhoneDisk() {
    if (current) throw std::logic_error("one small disk at a time");
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("no file layer");
    // A copy, so the entries not replaced below remain the real layer's.
    vfs_ = new sqlite3_vfs(*real_);
    vfs_->zName = "tapstride-phone-disk";
    vfs_->szOsFile = int(offsetof(File, real)) + real_->szOsFile;
    vfs_->xOpen = &PhoneDisk::open;
    vfs_->xDelete = &PhoneDisk::remove;
    // Version 3 is the one with the shared memory and fetch entries; the order is that of SQLite's
    // struct.
    methods = sqlite3_io_methods{3,        &PhoneDisk::close, &readFile,   &PhoneDisk::write, &PhoneDisk::truncate,
                                 &PhoneDisk::sync, &fileSize,        &lockFile,   &unlockFile,       &checkReserved,
                                 &fileControl, &sectorSize,   &characteristics, &shmMap,      &shmLock,
                                 &shmBarrier, &shmUnmap,      &fetch,      &unfetch};
    current = this;
    sqlite3_vfs_register(vfs_, 1);
}

PhoneDisk::~PhoneDisk() {
    sqlite3_vfs_unregister(vfs_);
    // Registering it again makes it the default once more.
    sqlite3_vfs_register(real_, 1);
    current = nullptr;
    delete vfs_;
}

// An empty capacity means no limit. If the files take 100 bytes here and later shrink to 60, 40
// may be written again.
void PhoneDisk::fill() { capacity_ = used(); }
void PhoneDisk::makeRoom() { capacity_.reset(); }

std::int64_t PhoneDisk::used() const {
    std::int64_t total = 0;
    for (const auto& [name, size] : sizes_) total += size;
    return total;
}

int PhoneDisk::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    // SQLite closes a file only if pMethods is set, so it stays null until the open has succeeded.
    ours->base.pMethods = nullptr;
    ours->name = nullptr;
    sqlite3_vfs* real = current->real_;
    const int rc = real->xOpen(real, name, realOf(file), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name) {
        ours->name = new std::string(name);
        sqlite3_int64 size = 0;
        // An existing file counts with the size it already has.
        realOf(file)->pMethods->xFileSize(realOf(file), &size);
        current->sizes_[*ours->name] = size;
    }
    ours->base.pMethods = &methods;
    return SQLITE_OK;
}

int PhoneDisk::remove(sqlite3_vfs*, const char* name, int syncDir) {
    const int rc = current->real_->xDelete(current->real_, name, syncDir);
    if (rc == SQLITE_OK) current->sizes_.erase(name);
    return rc;
}

// Only bytes past the recorded end count as growth. With a single file of 8192 bytes and the disk
// full, 4096 bytes at offset 4096 grow it by 0 and pass; at offset 8192 they grow it by 4096 and
// are refused before the real file is touched.
int PhoneDisk::write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    auto* ours = reinterpret_cast<File*>(file);
    if (ours->name) {
        std::int64_t& size = current->sizes_[*ours->name];
        const std::int64_t growth = std::max<std::int64_t>(0, offset + amount - size);
        if (current->capacity_ && current->used() + growth > *current->capacity_) {
            ++current->refusals_;
            return SQLITE_FULL;
        }
        const int rc = realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
        if (rc == SQLITE_OK) size += growth;
        return rc;
    }
    return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}

int PhoneDisk::truncate(sqlite3_file* file, sqlite3_int64 size) {
    auto* ours = reinterpret_cast<File*>(file);
    const int rc = realOf(file)->pMethods->xTruncate(realOf(file), size);
    // The smaller of the two, so a truncation never raises the count.
    if (rc == SQLITE_OK && ours->name) current->sizes_[*ours->name] = std::min<std::int64_t>(current->sizes_[*ours->name], size);
    return rc;
}

int PhoneDisk::sync(sqlite3_file* file, int flags) {
    if (current->syncDelay_.count() > 0) std::this_thread::sleep_for(current->syncDelay_);
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

// The size entry stays, because a closed file still takes its room on the disk.
int PhoneDisk::close(sqlite3_file* file) {
    auto* ours = reinterpret_cast<File*>(file);
    const int rc = realOf(file)->pMethods->xClose(realOf(file));
    delete ours->name;
    ours->name = nullptr;
    return rc;
}

} // namespace ts::test

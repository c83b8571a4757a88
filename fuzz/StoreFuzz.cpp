// The saved store opened on a file of any bytes: it opens or moves the file aside, and then
// reads, writes and lists without fault.
#include "fuzz/FuzzSupport.hpp"

#include "engine/services/KeyValueStore.hpp"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    namespace fs = std::filesystem;
    // In memory where there is /dev/shm: every write is synced, and a disk makes that slow.
    static const fs::path folder = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path()) / ("tapstride-store-fuzz-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "save.db").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        KeyValueStore store(file);
        (void)store.readInt("SelectedLevel", 0);
        (void)store.readFloat("Vol", 1.f);
        (void)store.readString("PlayerName", "");
        // A write the file refuses is logged and kept for the run: either way it reads back.
        store.writeInt("TotalCoinsEarned", 5000);
        store.writeString("PlayerName", "Ada");
        (void)store.entries();
        if (store.readInt("TotalCoinsEarned", 0) != 5000) __builtin_trap();
        store.clearAll();
        store.flush();
    }
    fs::remove_all(folder);
    return 0;
}

// The command line: the input is the arguments, separated by zero bytes. Parsing, and the save
// command on a scratch data folder, must answer every argument list with an exit code.
#include "fuzz/FuzzSupport.hpp"

#include "app/Options.hpp"
#include "app/SaveCommand.hpp"

#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace ts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    std::vector<std::string> words = {"tapstride"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    if (!word.empty() && words.size() < 64) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Options options;
    std::ostringstream out, err;
    const int code = parseCommandLine(int(words.size()), argv.data(), options, out, err);
    if (code >= 0 && code != 0 && code != 2) __builtin_trap();
    if (code < 0 && options.save) {
        namespace fs = std::filesystem;
        // In memory where there is /dev/shm: the store syncs every write.
        static const fs::path folder =
            fs::path(fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path()) / ("tapstride-cli-fuzz-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const int saved = runSaveCommand(options.saveArgs, folder.string(), out, err);
        if (saved < 0 || saved > 2) __builtin_trap();
    }
    return 0;
}

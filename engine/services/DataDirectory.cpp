/*
 * Picks one directory path, creates it with its parents and returns it, or logs the reason and
 * returns an empty string. An override skips the app id check; otherwise the id must pass before
 * any environment variable is read. Whichever path is picked then goes through the same creation
 * step.
 */
#include "engine/services/DataDirectory.hpp"

#include "engine/core/Log.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ts {
namespace {

// Only an absolute value counts: a relative one would move with the working directory.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable fails here too, its first character being the terminator, so resolve moves
    // on to its next choice.
    if (!value || value[0] != '/') return {};
    return value;
}

// The id as it can be shown in one log line: control bytes and the like as \xNN.
std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        // Plain char may be negative, and shifting it would index kHex below zero; as unsigned,
        // byte 0xe9 gives digits 14 and 9, shown as \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    return shown;
}

} // namespace

bool DataDirectory::isValidAppId(std::string_view appId) {
    if (appId.empty() || appId.size() > 255 || appId.front() == '.') return false;
    for (const char c : appId) {
        // Spelled-out ranges do not depend on the locale, and '/' fails them, so an id cannot add
        // a path level.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string DataDirectory::resolve(const std::string& appId, const std::string& override) {
    namespace fs = std::filesystem;
    std::string directory;
    if (!override.empty()) {
        directory = override;
    } else {
        if (!isValidAppId(appId)) {
            Log::errorf("data directory: the app id \"", printable(appId),
                        "\" is not a plain name (letters, digits, '.', '_', '-'; no leading '.')");
            return {};
        }
        if (std::string xdg = absoluteEnv("XDG_DATA_HOME"); !xdg.empty())
            directory = xdg + "/" + appId;
        else if (std::string home = absoluteEnv("HOME"); !home.empty())
            directory = home + "/.local/share/" + appId;
        else
            directory = "./.tapstride-data";
    }

    std::error_code ec;
    fs::create_directories(directory, ec);
    // The return value of create_directories is no test: it is false when the directory already
    // existed.
    if (ec || !fs::is_directory(directory, ec)) {
        Log::errorf("data directory ", directory, " cannot be created: ",
                    ec ? ec.message() : std::string("a file of that name is in the way"));
        return {};
    }
    return directory;
}

} // namespace ts

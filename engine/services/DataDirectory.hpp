// DataDirectory: where this game keeps the user's files (the save store, the log).
#pragma once

#include <string>
#include <string_view>

namespace ts {

class DataDirectory {
public:
    // $XDG_DATA_HOME/<appId>, else $HOME/.local/share/<appId>, else ./.tapstride-data; created
    // (with parents) when absent. A non-empty override (--data-dir) wins and is used as it is.
    // Returns "" after one Log::error when the app id is not a plain name or the directory
    // cannot be created.
    static std::string resolve(const std::string& appId, const std::string& override);

    // An app id comes from the command line: it must name one directory and no more. Letters,
    // digits, '.', '_' and '-', not starting with '.' (so never "." or ".."), at most 255 bytes.
    static bool isValidAppId(std::string_view appId);
};

// The same as DataDirectory::resolve.
inline std::string userDataDirectory(const std::string& appId, const std::string& override) {
    return DataDirectory::resolve(appId, override);
}

} // namespace ts

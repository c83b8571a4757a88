// ContentFingerprint: a checksum of the content a scene is built from, so a recorded run can
// tell whether the game replaying it would build the same race. It covers the scene's file and,
// followed from there, every part file ("content") and template ("$templates/X.json", "use")
// named in them, each once, in name order: the CRC-32 (RunRecord::crc32) over each file's name
// relative to the content folder, a zero byte, its length and its bytes, each file's JSON taken
// without the whitespace between its tokens (as the page packs it: the desktop's content and the
// page's give the same fingerprint).
//
// Reads files, so call it at a scene's start or at a result, never per frame. The result is
// kept per process for each content folder and scene file: the content of a run does not change
// under it (a copy with a change is another folder). Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace ts {

class SceneManager;

class ContentFingerprint {
public:
    // No content file of the game comes near this; a larger one is refused rather than read.
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
    static constexpr std::size_t kMaxFiles = 4096;

    // The fingerprint of the scene file `file` (relative to the content folder `root`). False
    // with a reason when a file cannot be read, is too large or names a file outside the folder.
    static bool of(const std::string& root, const std::string& file, std::uint32_t& out, std::string& why);
    // Of the registered scene `sceneName`.
    static bool ofScene(const SceneManager& scenes, const std::string& sceneName, std::uint32_t& out, std::string& why);
};

} // namespace ts

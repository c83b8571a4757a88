/*
 * Computes one checksum over a scene file and the content files reachable from it. Starting with
 * the scene file, it reads a file, adds it to the running CRC, parses it and queues the files it
 * names, until none is left. Finished results go into a cache shared by the process; a failure is
 * not stored, so the next call tries again.
 */
#include "race/ContentFingerprint.hpp"

#include "core/RunRecord.hpp"
#include "engine/core/TextFile.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/scene/JsonText.hpp"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace ts {
namespace {

// The file's JSON with the whitespace between its tokens taken out, as the page carries its
// content (strings and numbers stay byte for byte): the desktop's files and the page's packed
// copies give the same fingerprint.
std::string packed(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            out.push_back(c);
            // An escaped character never ends the string: in "a\" b" the middle quote is kept as
            // text, so the space after it survives too.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
            out.push_back(c);
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            out.push_back(c);
        }
    }
    return out;
}

// The content files `node` names, relative to the content folder.
void namedFiles(const Json& node, std::vector<std::string>& out) {
    // An explicit stack replaces recursion, so deep nesting cannot exhaust the call stack. The
    // visiting order does not affect the fingerprint, because the caller collects the names in a
    // sorted set.
    std::vector<const Json*> open{&node};
    while (!open.empty()) {
        const Json& n = *open.back();
        open.pop_back();
        if (n.is_array()) {
            for (const Json& e : n) open.push_back(&e);
        } else if (n.is_object()) {
            for (auto it = n.begin(); it != n.end(); ++it) {
                // Under these two keys a string is a file name as it stands; a value of another
                // type is searched like the rest of the tree.
                if ((it.key() == "content" || it.key() == "use") && it->is_string()) out.push_back(it->get<std::string>());
                else open.push_back(&*it);
            }
        } else if (n.is_string()) {
            const std::string& s = n.get_ref<const std::string&>();
            // The leading "$" is dropped: "$templates/X.json" gives "templates/X.json".
            if (s.starts_with("$") && s.ends_with(".json")) out.push_back(s.substr(1));
        }
    }
}

// Guards the cache only. It is not held while files are read, so two threads may compute the same
// entry, and the later one stores its result over the first.
std::mutex cacheMutex;
std::map<std::pair<std::string, std::string>, std::uint32_t> cache;

} // namespace

bool ContentFingerprint::of(const std::string& root, const std::string& file, std::uint32_t& out, std::string& why) {
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find({root, file}); it != cache.end()) return out = it->second, true;
    }
    // The smallest waiting name is taken next, which makes the order repeatable. If m.json names
    // z.json and b.json, and b.json names a.json, the order is m, b, a, z.
    std::set<std::string> files{file}, done;
    std::uint32_t crc = 0;
    while (!files.empty()) {
        const std::string name = *files.begin();
        files.erase(files.begin());
        done.insert(name);
        if (done.size() > kMaxFiles) return why = "the scene names more than " + std::to_string(kMaxFiles) + " files", false;
        // The starting file is exempt from the name check; names found inside content must pass it
        // before a path is built from them.
        if (name != file && !SceneManager::isContentFileName(name)) return why = "\"" + name + "\" is not a file of the content folder", false;
        const std::string path = SceneBuild::contentPath(root, name);
        std::string text;
        if (!TextFile::read(path, kMaxFileBytes, text, why)) return false;
        const std::string bytes = packed(text);
        // The extra byte is the string's terminating zero, which separates the name from the
        // length.
        crc = RunRecord::crc32({reinterpret_cast<const std::uint8_t*>(name.data()), name.size() + 1}, crc);
        const std::uint64_t size = bytes.size();
        std::uint8_t length[8];
        // Written low byte first whatever the machine's byte order: a size of 300 gives 44, 1 and
        // then six zeros.
        for (int i = 0; i < 8; ++i) length[i] = std::uint8_t(size >> (8 * i));
        crc = RunRecord::crc32(length, crc);
        crc = RunRecord::crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, crc);
        Json doc;
        std::string parseWhy;
        if (!JsonText::parse(text, doc, parseWhy)) continue;  // its checksum still counts
        std::vector<std::string> named;
        namedFiles(doc, named);
        // Skipping finished names keeps files that name each other from looping for ever.
        for (std::string& n : named)
            if (!done.count(n)) files.insert(std::move(n));
    }
    std::lock_guard lock(cacheMutex);
    cache[{root, file}] = crc;
    out = crc;
    return true;
}

bool ContentFingerprint::ofScene(const SceneManager& scenes, const std::string& sceneName, std::uint32_t& out, std::string& why) {
    const std::string file = scenes.fileOf(scenes.indexOf(sceneName));
    if (file.empty()) return why = "the content has no scene \"" + sceneName + "\"", false;
    return of(scenes.contentRoot(), file, out, why);
}

} // namespace ts

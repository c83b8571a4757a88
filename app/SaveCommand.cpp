/*
 * Lists, reads, sets and clears the entries of the saved store from the command line.
 * runSaveCommand() sorts the arguments into words and options and refuses what it can before the
 * store is opened, including a value that does not parse. Then one of the four actions runs and
 * returns. The exit code is 2 for bad arguments, 1 for a store or key that failed and 0 for
 * success. A missing key goes through nearestKeys() for suggestions, and a write counts only once
 * stored() has read it back.
 */
#include "app/SaveCommand.hpp"

#include "engine/core/TerminalText.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>

namespace ts {
namespace {

constexpr const char* kUsage =
    "usage: tapstride save list | get KEY | set KEY VALUE [--type int|float|string] | clear [--data-dir D]\n";

// Returns the exit code for bad arguments, so a caller can report and return in one statement.
int usage(std::ostream& err, const std::string& problem) {
    err << "tapstride save: " << problem << "\n" << kUsage;
    return 2;
}

// NotANumber lets parseValue() go on to the next type when none was asked for; OutOfRange stops
// it.
enum class Parse { Ok, NotANumber, OutOfRange };

Parse parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first byte it cannot use, so ptr short of the end covers both no
    // number at all and a tail, as in "12ab". Empty text needs its own test, since there ptr
    // equals end. A leading space or plus sign is not accepted, so "+5" becomes text when no type
    // is given.
    if (ptr != end || text.empty()) return Parse::NotANumber;
    return ec == std::errc::result_out_of_range ? Parse::OutOfRange : Parse::Ok;
}

Parse parseFloat(const std::string& text, float& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The float form also takes "1e3", "nan" and "inf"; parseValue() decides about the last two.
    if (ptr != end || text.empty()) return Parse::NotANumber;
    return ec == std::errc::result_out_of_range ? Parse::OutOfRange : Parse::Ok;
}

std::string escaped(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // Doubled so that a backslash followed by t in a key stays apart from a real tab, which
        // list puts between its columns.
        case '\\': result += "\\\\"; break;
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        default:
            // Other control bytes (escape sequences) would act on the terminal.
            result += TerminalText::isControl(static_cast<unsigned char>(c)) ? TerminalText::printable(std::string(1, c)) : std::string(1, c);
        }
    }
    return result;
}

// Single-byte edits from one key to the other (insert, delete, replace).
std::size_t editDistance(const std::string& a, const std::string& b) {
    // row[j] is the distance from the part of a read so far to the first j bytes of b. One row is
    // enough because diagonal saves the entry above and to the left before it is overwritten.
    // "levl" against "level" gives 1, a single insert.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The saved keys closest to one that is not there: at most three, nearest first, and only
// those a slip of the keyboard away (a third of the key's length, at least two edits).
std::vector<std::string> nearestKeys(const std::string& missing, const std::vector<KeyValueStore::Entry>& entries) {
    // Keys longer than any saved one could be are not compared byte by byte.
    constexpr std::size_t kLongest = 256;
    // A missing key of 5 bytes allows 2 edits, one of 12 allows 4.
    const std::size_t limit = std::max<std::size_t>(2, missing.size() / 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    if (missing.size() > kLongest) return {};
    for (const KeyValueStore::Entry& entry : entries) {
        if (entry.key.size() > kLongest) continue;
        const std::size_t distance = editDistance(missing, entry.key);
        if (distance <= limit) near.emplace_back(distance, entry.key);
    }
    // Pairs sort by distance and then by key, so ties come out in a fixed order.
    std::sort(near.begin(), near.end());
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < near.size() && i < 3; ++i) keys.push_back(near[i].second);
    return keys;
}

// What set stores.
struct Value {
    // Names the one field below that counts; the others are not to be read.
    std::string type;
    int i = 0;
    float f = 0.f;
    std::string s;
};

// Empty after telling err why the value is refused (exit code 2).
std::optional<Value> parseValue(const std::string& text, const std::optional<std::string>& type, std::ostream& err) {
    Value value;
    if (type && *type != "int" && *type != "float" && *type != "string") {
        usage(err, "--type must be int, float or string, not \"" + *type + "\"");
        return std::nullopt;
    }
    // Without --type the first fit wins: "7" is an int, "7.5" a float, "seven" a string. With
    // --type string both number blocks are skipped, so "7" stays text.
    if (!type || *type == "int") {
        const Parse parsed = parseInt(text, value.i);
        if (parsed == Parse::Ok) {
            value.type = "int";
            return value;
        }
        // Refused even when no type was asked for: tried as a float, 3000000001 would be rounded
        // to 3000000000 without a word.
        if (parsed == Parse::OutOfRange) {
            err << "tapstride save: " << text << " is out of range for an int; say --type float or --type string\n";
            return std::nullopt;
        }
        if (type) {
            err << "tapstride save: \"" << text << "\" is not an integer (--type int)\n";
            return std::nullopt;
        }
    }
    if (!type || *type == "float") {
        const Parse parsed = parseFloat(text, value.f);
        // Unasked, "nan" and "inf" are words, not numbers.
        if (parsed == Parse::Ok && (type || std::isfinite(value.f))) {
            value.type = "float";
            return value;
        }
        if (parsed == Parse::OutOfRange) {
            err << "tapstride save: " << text << " is out of range for a float; say --type string to keep it as text\n";
            return std::nullopt;
        }
        if (type) {
            err << "tapstride save: \"" << text << "\" is not a number (--type float)\n";
            return std::nullopt;
        }
    }
    value.type = "string";
    value.s = text;
    return value;
}

// Reads back with a fallback unlike the value, so a lost write cannot pass for a kept one.
bool stored(const KeyValueStore& store, const std::string& key, const Value& value) {
    // ~i differs from i in every bit, so the fallback cannot equal the value: for 5 it is -6.
    if (value.type == "int") return store.readInt(key, ~value.i) == value.i;
    if (value.type == "float") {
        // Compared as bits, because a nan is unequal to itself even when kept well, and -0 equals
        // 0.
        const auto bits = std::bit_cast<std::uint32_t>(value.f);
        return std::bit_cast<std::uint32_t>(store.readFloat(key, std::bit_cast<float>(~bits))) == bits;
    }
    return store.readString(key, value.s + "?") == value.s;
}

} // namespace

int runSaveCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err) {
    if (args.empty()) return usage(err, "say what to do");
    const std::string& action = args[0];

    std::vector<std::string> words;
    std::optional<std::string> type;
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // After -- everything is a word, so a value may begin with two dashes. One dash needs no
        // such help: set KEY -5 stores the int -5.
        if (options && word == "--") {
            options = false;
        } else if (options && word == "--type") {
            if (i + 1 == args.size()) return usage(err, "--type needs int, float or string");
            // Takes the next argument whatever it is. If --type is given twice, the last one
            // counts.
            type = args[++i];
        } else if (options && word.starts_with("--type=")) {
            type = word.substr(7);
        } else if (options && word.starts_with("--")) {
            return usage(err, "unknown option " + word);
        } else {
            words.push_back(word);
        }
    }

    // An unknown action gets 0 here, but is refused before the count is compared.
    const std::size_t wanted = action == "get" ? 1 : action == "set" ? 2 : 0;
    if (action != "list" && action != "get" && action != "set" && action != "clear")
        return usage(err, "unknown action \"" + action + "\"");
    if (words.size() != wanted) return usage(err, action + " takes " + std::to_string(wanted) + " argument(s)");
    if (type && action != "set") return usage(err, "--type goes with set only");

    // A bad value is refused before the store file is touched.
    std::optional<Value> value;
    if (action == "set") {
        value = parseValue(words[1], type, err);
        if (!value) return 2;
    }

    if (dataDir.empty()) {
        err << "tapstride save: no data directory\n";
        return 1;
    }
    KeyValueStore store(dataDir + "/" + kStoreFileName);
    // A store held only in memory would not keep what is set, so it is refused for every action.
    if (store.inMemory()) {
        err << "tapstride save: the store " << store.path() << " cannot be used\n";
        return 1;
    }

    if (action == "list") {
        for (const KeyValueStore::Entry& entry : store.entries())
            out << escaped(entry.key) << '\t' << entry.type << '\t' << escaped(entry.value) << '\n';
        return 0;
    }
    if (action == "get") {
        for (const KeyValueStore::Entry& entry : store.entries()) {
            if (entry.key == words[0]) {
                // Printed as the store gives it, without the escapes of list, so the output is the
                // value and one newline.
                out << entry.value << '\n';
                return 0;
            }
        }
        err << "tapstride save: no entry \"" << words[0] << "\"";
        const std::vector<std::string> near = nearestKeys(words[0], store.entries());
        // Joins the names into one question: three read as "a", "b" or "c", and a single one has
        // neither comma nor "or".
        for (std::size_t i = 0; i < near.size(); ++i)
            err << (i == 0 ? "; did you mean \"" : i + 1 == near.size() ? " or \"" : ", \"") << escaped(near[i]) << "\"";
        err << (near.empty() ? "\n" : "?\n");
        return 1;
    }
    if (action == "clear") {
        store.clearAll();
        if (!store.entries().empty()) {
            err << "tapstride save: the store could not be cleared\n";
            return 1;
        }
        return 0;
    }

    // Only set gets this far, so words holds exactly a key and a value, and `value` is filled.
    const std::string& key = words[0];
    // A write that fails is kept for the run, so reading it back alone would pass: both must hold.
    const bool saved = value->type == "int"     ? store.writeInt(key, value->i)
                       : value->type == "float" ? store.writeFloat(key, value->f)
                                                : store.writeString(key, value->s);
    if (!saved || !stored(store, key, *value)) {
        err << "tapstride save: \"" << key << "\" could not be saved\n";
        return 1;
    }
    return 0;
}

} // namespace ts

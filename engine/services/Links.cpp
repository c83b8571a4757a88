/*
 * Checks an outbound link, hands it to the platform's opener and keeps the outcome. open() sends
 * each link through allowed() first, so the opener sees only links that passed, while refused ones
 * are still recorded. queryValue() stands apart, for code that builds a link.
 */
#include "engine/services/Links.hpp"

#include "engine/core/Log.hpp"

#include <cctype>

namespace ts {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool Links::allowed(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no blanks or controls
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

std::string Links::queryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // High half first: byte 0xE9 becomes "%E9". The unsigned copy keeps both indexes
            // within 0 to 15.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool Links::open(std::string_view url) {
    std::string link(url);
    if (!allowed(link)) {
        Log::warningf("link not opened (only http, https and market links are): \"", link, "\"");
        requests_.push_back({link, false});
        return false;
    }
    bool opened = opener_ ? opener_(link) : false;
    if (!opened) Log::infof("link not opened (no opener on this platform): ", link);
    requests_.push_back({link, opened});
    return opened;
}

} // namespace ts

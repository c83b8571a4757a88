#include "engine/scene/JsonText.hpp"

#include "engine/core/TextFile.hpp"

namespace ts {
namespace {

std::string position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Offset of the bracket that opens one level too many, or npos. Brackets inside strings do not
// count; the text need not be valid JSON (the parser says what else is wrong).
std::size_t tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonText::kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The parser's own document builder, keeping the offset of the first fault: a number that does
// not fit a double is reported as an out-of-range error, which carries no position of its own.
class DocumentReader : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit DocumentReader(Json& out) : json_sax_dom_parser(out, false) {}
    bool parse_error(std::size_t offset, const std::string& token, const nlohmann::detail::exception& e) {
        failed = true;
        at = offset;
        message = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        if (auto close = message.find("] "); close != std::string::npos) message.erase(0, close + 2);
        if (message.starts_with("parse error at line"))
            if (auto colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
        return json_sax_dom_parser::parse_error(offset, token, e);
    }
    bool failed = false;
    std::size_t at = 0;
    std::string message;
};

} // namespace

bool JsonText::parse(std::string_view text, Json& out, std::string& why) {
    if (std::size_t deep = tooDeep(text); deep != std::string_view::npos) {
        why = position(text, deep) + ": nested deeper than " + std::to_string(kMaxDepth) + " arrays and objects";
        return false;
    }
    Json doc;
    DocumentReader reader(doc);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true);
    if (!parsed || reader.failed || doc.is_discarded()) {
        // The parser counts the offset one past the character it stopped at.
        const std::size_t at = reader.at > 0 ? reader.at - 1 : 0;
        why = position(text, at) + ": " + (reader.message.empty() ? std::string("not valid JSON") : reader.message);
        return false;
    }
    out = std::move(doc);
    return true;
}

bool JsonText::readFile(const std::string& path, Json& out, std::string& why) {
    std::string text;
    if (!TextFile::read(path, kMaxFileBytes, text, why)) return false;
    if (!parse(text, out, why)) {
        why = "not valid JSON: " + why;
        return false;
    }
    return true;
}

} // namespace ts

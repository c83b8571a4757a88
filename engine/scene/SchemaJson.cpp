/*
 * Turns the registered component types into one JSON document and lays that document out as text.
 * text() formats what describe() returns, so both carry the same content. Nothing is cached: each
 * call walks the registry again, and a type registered later shows up only in the next call.
 */
#include "engine/scene/SchemaJson.hpp"

#include <algorithm>

namespace ts {

const char* SchemaJson::argName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "none";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    }
    return "none";
}

Json SchemaJson::describe(const TypeRegistry& types) {
    std::vector<const TypeInfo*> all = types.all();
    // Registration order follows the game's set-up, not the content: names are what tools look up.
    std::sort(all.begin(), all.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    Json components = Json::array();
    for (const TypeInfo* t : all) {
        Json fields = Json::array();
        for (const FieldInfo& f : t->fields) {
            // An entry without a shape function is still listed, with the type "unknown".
            Json field = f.shape ? f.shape() : Json{{"type", "unknown"}};
            field["name"] = f.name;
            fields.push_back(std::move(field));
        }
        Json ops = Json::array();
        for (const OpInfo& o : t->ops) {
            Json op = {{"name", o.name}, {"arg", argName(o.arg)}};
            // Compares name and argument kind together: overloads taking int and float both stay,
            // while a second op with the same name and kind is dropped.
            if (std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(std::move(op));
        }
        components.push_back({{"name", t->name}, {"fields", std::move(fields)}, {"ops", std::move(ops)}});
    }
    return Json{{"components", std::move(components)}};
}

std::string SchemaJson::text(const TypeRegistry& types) {
    const Json doc = describe(types);
    // One component a block and one field or operation a line: a diff of two builds reads.
    std::string out = "{\"components\": [\n";
    const Json& components = doc["components"];
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Json& c = components[i];
        out += " {\"name\": " + c["name"].dump() + ",\n  \"fields\": [";
        // The comma goes before each element but the first, so none trails: two fields give "\n
        // A,\n   B", and an empty list closes at once as "[]".
        for (std::size_t k = 0; k < c["fields"].size(); ++k) out += (k ? ",\n   " : "\n   ") + c["fields"][k].dump();
        out += c["fields"].empty() ? "],\n" : "\n  ],\n";
        out += "  \"ops\": [";
        for (std::size_t k = 0; k < c["ops"].size(); ++k) out += (k ? ",\n   " : "\n   ") + c["ops"][k].dump();
        out += c["ops"].empty() ? "]}" : "\n  ]}";
        out += i + 1 < components.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

} // namespace ts

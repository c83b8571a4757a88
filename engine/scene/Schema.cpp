/*
 * Turns JSON values into typed fields, references and bound calls, and keeps the registries of
 * component types and enumerations that this needs. The readers share one pattern: check the JSON
 * kind, then the range or the lookup, report a mismatch through ReadContext, and return whether a
 * value was read. The compound readers are built on the simple ones, so a bound call passes
 * through the object, string and number readers in turn. References are looked up by the context,
 * which is why objects and components have to exist before fields are read. Component types have
 * to be registered before a bound call can name them.
 */
#include "engine/scene/Schema.hpp"

#include <cmath>

namespace ts {

// The count goes up even when no list collects the messages, so a caller can still tell that
// something failed. Empty parts of the place are left out; a full line reads like "scenes/A.json:
// Root/Child: Spinner.speed: number out of range".
void ReadContext::error(const std::string& message) {
    ++errorCount_;
    if (!errors) return;
    std::string line = file.empty() ? std::string("<scene>") : file;
    if (!objectPath.empty()) line += ": " + objectPath;
    if (!field.empty()) line += ": " + field;
    line += ": " + message;
    errors->push_back(std::move(line));
}

// Borrows the context's field to put the component type in front, as in "Spinner.speed", then puts
// the old value back so that later messages don't carry this one.
void Validation::error(std::string_view field, const std::string& message) {
    std::string saved = ctx_.field;
    ctx_.field = type_ + "." + std::string(field);
    ctx_.error(message);
    ctx_.field = saved;
}

// The article is part of the text because callers append it straight after "got ". Signed and
// unsigned integers read the same, since the difference means nothing to someone editing a file.
std::string jsonKind(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
    }
}

// Made on first use, so code that runs during static initialisation can register names in whatever
// order the files are initialised.
EnumRegistry& EnumRegistry::global() {
    static EnumRegistry r;
    return r;
}

// The names have to be registered before a field of the type is read: without an entry even a
// plain integer is refused. Names are compared exactly, including case.
bool readEnumValue(std::type_index type, const Json& j, int& out, ReadContext& ctx) {
    const EnumRegistry::Entry* e = EnumRegistry::global().find(type);
    if (!e) {
        ctx.error("enumeration without registered names");
        return false;
    }
    if (j.is_string()) {
        for (const auto& [name, value] : e->values)
            if (name == j.get<std::string>()) {
                out = value;
                return true;
            }
        ctx.error("\"" + j.get<std::string>() + "\" is not a value of " + e->typeName);
        return false;
    }
    if (j.is_number_integer()) {
        // Values outside the names are allowed: the game handles "any other value" itself.
        std::int64_t v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            ctx.error("value out of range for " + e->typeName);
            return false;
        }
        out = int(v);
        return true;
    }
    ctx.error("expected a name or an integer of " + e->typeName + ", got " + jsonKind(j));
    return false;
}

Json enumShape(std::type_index type) {
    // An enumeration without names reads nothing (readEnumValue): it shows with none.
    const EnumRegistry::Entry* e = EnumRegistry::global().find(type);
    Json values = Json::array();
    if (e)
        for (const auto& [name, value] : e->values) values.push_back({{"name", name}, {"value", value}});
    return Json{{"type", "enum"}, {"enum", e ? e->typeName : std::string()}, {"values", std::move(values)}};
}

Json componentRefShape(std::type_index type) {
    // "component" when the wanted type is no registered one (a base): any component may do.
    return Json{{"type", "component"}, {"component", componentTypeName(type)}};
}

std::string componentTypeName(std::type_index type) {
    const TypeInfo* t = TypeRegistry::global().byType(type);
    return t ? t->name : std::string("component");
}

// Strict on purpose of the kind check: 0, 1 and "true" are refused, and `out` keeps its value.
bool readBool(const Json& j, bool& out, ReadContext& ctx) {
    if (!j.is_boolean()) {
        ctx.error("expected a boolean, got " + jsonKind(j));
        return false;
    }
    out = j.get<bool>();
    return true;
}

// A number written with a fraction is refused even when it is whole: 3.0 is parsed as a float, not
// an integer.
bool readInt(const Json& j, int& out, ReadContext& ctx) {
    if (!j.is_number_integer()) {
        ctx.error("expected an integer, got " + jsonKind(j));
        return false;
    }
    // Large unsigned values are cut to 2^40 before they become signed. Without this
    // 18446744073709551615 would wrap to -1 and pass the check below; cut to 1099511627776 it is
    // still far outside int and is reported.
    std::int64_t v = j.is_number_unsigned() ? std::int64_t(std::min<std::uint64_t>(j.get<std::uint64_t>(), UINT64_C(1) << 40))
                                            : j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        ctx.error("integer out of range");
        return false;
    }
    out = int(v);
    return true;
}

// Integers are accepted too, so a file may write 1 for 1.0.
bool readFloat(const Json& j, float& out, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.error("expected a number, got " + jsonKind(j));
        return false;
    }
    double v = j.get<double>();
    // The check is made on the double, before narrowing: 1e39 is a fine double but lies beyond the
    // largest float, about 3.4e38, and the conversion would have no defined result.
    if (!std::isfinite(v) || std::abs(v) > double(std::numeric_limits<float>::max())) {
        ctx.error("number out of range");
        return false;
    }
    out = float(v);
    return true;
}

bool readString(const Json& j, std::string& out, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.error("expected a string, got " + jsonKind(j));
        return false;
    }
    out = j.get<std::string>();
    return true;
}

// `n` must be at most 4, the size of the buffer. The values reach `out` only once all of them are
// read, so [1, 2, "x"] leaves the old vector whole instead of half replaced.
bool readFloats(const Json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || j.size() != std::size_t(n)) {
        ctx.error("expected an array of " + std::to_string(n) + " numbers, got " + jsonKind(j));
        return false;
    }
    float tmp[4] = {};
    for (int i = 0; i < n; ++i)
        if (!readFloat(j[std::size_t(i)], tmp[i], ctx)) return false;
    for (int i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

bool readColor(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Only the lengths 7 and 9 pass, so the digits after '#' come in whole pairs and s[i + 1]
        // stays inside the string. "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha left
        // at the 1 it started from.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float v[4] = {1.f, 1.f, 1.f, 1.f};
            for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = hex(s[i]), lo = hex(s[i + 1]);
                if (hi < 0 || lo < 0) {
                    ctx.error("bad colour \"" + s + "\"");
                    return false;
                }
                v[k] = float(hi * 16 + lo) / 255.f;
            }
            out = {v[0], v[1], v[2], v[3]};
            return true;
        }
        ctx.error("bad colour \"" + s + "\" (write \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Filled with ones because readFloats writes just the elements given: [r, g, b] keeps
        // alpha 1. The numbers are not clamped, so components above 1 go through as written.
        float v[4] = {1.f, 1.f, 1.f, 1.f};
        if (!readFloats(j, v, int(j.size()), ctx)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    ctx.error("expected a colour, got " + jsonKind(j));
    return false;
}

// JSON null is a valid value that clears the reference, so success does not mean `out` points to
// something. Unlike the number readers, a reference that fails to resolve leaves null in `out`.
bool readObjectRef(const Json& j, SceneObject*& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error("expected a reference \"@Path\" or \"$template.json\", got " + jsonKind(j));
        return false;
    }
    const std::string s = j.get<std::string>();
    if (s.size() > 1 && s[0] == '$') {
        out = ctx.resolveTemplate(std::string_view(s).substr(1));
        return out != nullptr;
    }
    // A '#' names a component, which an object field can't hold, so it is refused here rather than
    // looked up as part of the path. A lone "@" or "$" has no name after it and ends here too.
    if (s.size() < 2 || s[0] != '@' || s.find('#') != std::string::npos) {
        ctx.error("expected an object reference \"@Path\", got \"" + s + "\"");
        return false;
    }
    out = ctx.resolveObject(std::string_view(s).substr(1));
    if (!out) {
        ctx.error("reference \"" + s + "\" does not resolve");
        return false;
    }
    return true;
}

// The type after '#' is optional. `accepts` decides whether a component fits the field, and
// `wanted` serves only the messages.
bool readComponentRef(const Json& j, Component*& out, ReadContext& ctx, const std::string& wanted,
                      const std::function<bool(Component*)>& accepts) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@') {
        ctx.error("expected a component reference \"@Path#" + wanted + "\", got " +
                  (j.is_string() ? "\"" + j.get<std::string>() + "\"" : jsonKind(j)));
        return false;
    }
    // The views below point into this string, so it has to live until the end of the function.
    // "@Root/Child#Spinner" splits into the path "Root/Child" and the type "Spinner".
    const std::string s = j.get<std::string>();
    std::string_view body = std::string_view(s).substr(1);
    std::string_view type;
    if (std::size_t hash = body.find('#'); hash != std::string_view::npos) {
        type = body.substr(hash + 1);
        body = body.substr(0, hash);
    }
    SceneObject* o = ctx.resolveObject(body);
    if (!o) {
        ctx.error("reference \"" + s + "\" does not resolve");
        return false;
    }
    // The first match in component order wins, so of two components of one type the second can't
    // be reached by reference. A named type must both match exactly and be accepted; if it exists
    // but doesn't fit, the message says it is no such thing that is a `wanted`.
    for (const auto& c : o->components()) {
        if (!type.empty() && c->typeName() != type) continue;
        if (accepts(c.get())) {
            out = c.get();
            return true;
        }
    }
    ctx.error("reference \"" + s + "\": the object has no " + (type.empty() ? wanted : std::string(type)) +
              (type.empty() || type == wanted ? "" : " that is a " + wanted));
    return false;
}

// Checks the whole call against the registry and the target while loading, so a wrong name or
// argument shows up as a file error and not when the call is made.
bool readBoundCall(const Json& j, BoundCall& out, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a bound call {\"target\", \"component\", \"op\"}, got " + jsonKind(j));
        return false;
    }
    // Unknown keys are errors so that a misspelt "args" isn't silently dropped, which could pick
    // the overload without an argument.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg") {
            ctx.error("unknown key \"" + it.key() + "\" in a bound call");
            return false;
        }
    if (!j.contains("target") || !j.contains("component") || !j.contains("op")) {
        ctx.error("a bound call needs \"target\", \"component\" and \"op\"");
        return false;
    }
    // A template never runs: calls on it would change every copy made after.
    if (j["target"].is_string() && j["target"].get<std::string>().starts_with("$")) {
        ctx.error("a bound call targets an object of the file (\"@Path\"), not a template");
        return false;
    }
    SceneObject* target = nullptr;
    if (!readObjectRef(j["target"], target, ctx)) return false;
    // readObjectRef takes null as a valid value, so it has to be ruled out separately.
    if (!target) {
        ctx.error("a bound call needs a target");
        return false;
    }
    std::string component, op;
    if (!readString(j["component"], component, ctx) || !readString(j["op"], op, ctx)) return false;
    const TypeInfo* type = TypeRegistry::global().byName(component);
    if (!type) {
        ctx.error("unknown component type \"" + component + "\" in a bound call");
        return false;
    }
    // Found by name alone, which settles that the operation exists; which overload is meant is
    // decided next.
    const OpInfo* info = type->op(op);
    if (!info) {
        ctx.error("unknown operation \"" + op + "\" of " + component);
        return false;
    }
    // Overloads (play() and play(float)) are told apart by the argument the call gives.
    if (auto a = j.find("arg"); a != j.end()) {
        // The JSON kind picks the overload. With play() and play(float), an argument of 1 finds no
        // integer version and takes the float one. When the kind fits none and the choice so far
        // takes no argument, an overload that takes one is used instead, so that the reader below
        // reports the wrong kind rather than "takes no argument".
        ArgKind wanted = a->is_boolean() ? ArgKind::Bool : a->is_number_integer() ? ArgKind::Int : ArgKind::Float;
        if (const OpInfo* exact = type->op(op, wanted))
            info = exact;
        else if (wanted == ArgKind::Int && type->op(op, ArgKind::Float))
            info = type->op(op, ArgKind::Float);  // 1 for a float argument
        else if (info->arg == ArgKind::None)
            for (const auto& o : type->ops)
                if (o.name == op && o.arg != ArgKind::None) info = &o;
    } else if (const OpInfo* none = type->op(op, ArgKind::None)) {
        // Without an argument the version that takes none is preferred. If there is none, the
        // earlier choice stays and the switch below reports the missing argument.
        info = none;
    }
    if (!target->getComponent(component)) {
        ctx.error("the target " + target->path() + " has no " + component);
        return false;
    }
    CallArg arg;
    // The kind comes from the chosen overload, not from the JSON: 1 given to a float operation is
    // stored as Float, with its value in arg.f.
    arg.kind = info->arg;
    const bool hasArg = j.contains("arg");
    switch (info->arg) {
    case ArgKind::None:
        if (hasArg) {
            ctx.error(component + "." + op + " takes no argument");
            return false;
        }
        break;
    case ArgKind::Int:
        if (!hasArg) {
            ctx.error(component + "." + op + " takes an integer argument");
            return false;
        }
        if (!readInt(j["arg"], arg.i, ctx)) return false;
        break;
    case ArgKind::Float:
        if (!hasArg) {
            ctx.error(component + "." + op + " takes a number argument");
            return false;
        }
        if (!readFloat(j["arg"], arg.f, ctx)) return false;
        break;
    case ArgKind::Bool:
        if (!hasArg) {
            ctx.error(component + "." + op + " takes a boolean argument");
            return false;
        }
        if (!readBool(j["arg"], arg.b, ctx)) return false;
        break;
    }
    // Written only after every check has passed, so a failed read leaves the previous call as it
    // was.
    out.target = target;
    out.component = component;
    out.op = op;
    out.arg = arg;
    return true;
}

// ---- Registry ----

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

// Registering a type again returns the entry already there and drops the new one. Search and
// insertion happen under one exclusive lock, so two threads can't both add the same type. Entries
// are held by pointer, so the returned reference survives growth of the list.
const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    std::unique_lock lock(mutex_);
    for (const auto& t : types_)
        if (t->type == info->type) return *t;
    types_.push_back(std::move(info));
    return *types_.back();
}

// Goes through the types in the order they were registered, under a shared lock, so lookups from
// several threads don't block one another.
const TypeInfo* TypeRegistry::byName(std::string_view name) const {
    std::shared_lock lock(mutex_);
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Matches the exact type only: a base class that isn't registered itself gives null, even when
// classes derived from it are. componentTypeName relies on this for its fallback.
const TypeInfo* TypeRegistry::byType(std::type_index type) const {
    std::shared_lock lock(mutex_);
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

// A snapshot of pointers, so the caller can walk it without holding the lock; types registered
// later don't appear in it.
std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::shared_lock lock(mutex_);
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

} // namespace ts

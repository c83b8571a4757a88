// Schema: what the scene files may say about a component type.
//
// Every component type registers its fields (in declaration order) and its bound operations:
//
//   void GamePlay::describe(Schema<GamePlay>& s) {
//       s.field("levelCompleteDialoug", &GamePlay::levelCompleteDialoug)
//        .field("rewardPerLevels", &GamePlay::rewardPerLevels)
//        .op("LevelComplete", &GamePlay::LevelComplete)
//        .op("selectLevel", &GamePlay::selectLevel);   // void(int)
//   }
//   registerComponent<GamePlay>("GamePlay");
//
// A field reads from JSON through its Codec (bool, int, float, string, vec2/3/4, Color, enums,
// Ref<SceneObject>, Ref<SomeComponent>, std::vector of any of these, BoundCallList, and structs
// that have a static describe(StructSchema<S>&)). The same codecs copy fields when an object tree
// is copied, re-pointing references through a CopyMap, and describe the field's shape for
// `tapstride schema --json` (SchemaJson), which the content tools check what they write against.
// Operations take no argument or one int, float or bool. A type may also have
// `void validate(Validation&) const` for its own limits.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/scene/BoundCall.hpp"
#include "engine/scene/Color.hpp"

#include <concepts>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ts {

using Json = nlohmann::json;

// ---- Reading and copying contexts ----

// Resolves references while fields are read, and collects errors with their place.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // "@Path/From/Root" without the "@"; null when nothing has that path.
    virtual SceneObject* resolveObject(std::string_view path) = 0;
    // "$templates/X.json" without the "$": the template's root; null (and an error) on failure.
    virtual SceneObject* resolveTemplate(std::string_view file) = 0;

    void error(const std::string& message);
    bool failed() const { return errorCount_ > 0; }

    std::string file;
    std::string objectPath;
    std::string field;  // "Type.field[2].sub"
    std::vector<std::string>* errors = nullptr;

private:
    int errorCount_ = 0;
};

// Where the references of a copied tree must point: original -> copy.
struct CopyMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    SceneObject* object(SceneObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* component(Component* c) const {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

// A component's own limits, reported by its validate().
class Validation {
public:
    explicit Validation(ReadContext& ctx, std::string typeName) : ctx_(ctx), type_(std::move(typeName)) {}
    void error(std::string_view field, const std::string& message);

private:
    ReadContext& ctx_;
    std::string type_;
};

std::string jsonKind(const Json& j);

// ---- Enumerations ----

// Names of an enumeration's values, for reading "normal" or 0 alike.
class EnumRegistry {
public:
    struct Entry {
        std::string typeName;
        std::vector<std::pair<std::string, int>> values;
    };
    static EnumRegistry& global();
    // The first registration of E stands (a later one changes nothing), so an entry found is
    // never changed under a reader on another thread.
    template <class E> void add(std::string typeName, std::vector<std::pair<std::string, int>> values) {
        std::unique_lock lock(mutex_);
        entries_.try_emplace(std::type_index(typeid(E)), Entry{std::move(typeName), std::move(values)});
    }
    const Entry* find(std::type_index t) const {
        std::shared_lock lock(mutex_);
        auto it = entries_.find(t);
        return it == entries_.end() ? nullptr : &it->second;
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, Entry> entries_;
};

template <class E> void registerEnum(std::string typeName, std::vector<std::pair<std::string, int>> values) {
    EnumRegistry::global().add<E>(std::move(typeName), std::move(values));
}

bool readEnumValue(std::type_index type, const Json& j, int& out, ReadContext& ctx);

template <class S> class StructSchema;

template <class S>
concept DescribedStruct = requires(StructSchema<S>& s) { S::describe(s); } && !std::derived_from<S, Component>;

// ---- Codecs ----

template <class F, class = void> struct Codec;  // undefined: a field type the loader cannot read

// The registered name of a component type, for messages.
std::string componentTypeName(std::type_index type);
bool readBool(const Json& j, bool& out, ReadContext& ctx);
bool readInt(const Json& j, int& out, ReadContext& ctx);
bool readFloat(const Json& j, float& out, ReadContext& ctx);
bool readString(const Json& j, std::string& out, ReadContext& ctx);
bool readFloats(const Json& j, float* out, int n, ReadContext& ctx);
bool readColor(const Json& j, Color& out, ReadContext& ctx);
bool readObjectRef(const Json& j, SceneObject*& out, ReadContext& ctx);
// "@Path#Type" or "@Path"; out is the first component on the object that `accepts`.
bool readComponentRef(const Json& j, Component*& out, ReadContext& ctx, const std::string& wanted,
                      const std::function<bool(Component*)>& accepts);
bool readBoundCall(const Json& j, BoundCall& out, ReadContext& ctx);
// Shapes of the fields whose names are registered at run time: an enumeration's values
// ({"type": "enum", "enum", "values"}) and the component type a reference wants. Call them once
// every type is registered (they read the registries as they stand).
Json enumShape(std::type_index type);
Json componentRefShape(std::type_index type);
inline Json plainShape(const char* type) { return Json{{"type", type}}; }

template <class F> struct PlainCopy {
    static void copy(const F& src, F& dst, const CopyMap&) { dst = src; }
};

template <> struct Codec<bool> : PlainCopy<bool> {
    static Json shape() { return plainShape("bool"); }
    static bool read(const Json& j, bool& out, ReadContext& ctx) { return readBool(j, out, ctx); }
};
template <> struct Codec<int> : PlainCopy<int> {
    static Json shape() { return plainShape("int"); }
    static bool read(const Json& j, int& out, ReadContext& ctx) { return readInt(j, out, ctx); }
};
template <> struct Codec<float> : PlainCopy<float> {
    static Json shape() { return plainShape("float"); }
    static bool read(const Json& j, float& out, ReadContext& ctx) { return readFloat(j, out, ctx); }
};
template <> struct Codec<std::string> : PlainCopy<std::string> {
    static Json shape() { return plainShape("string"); }
    static bool read(const Json& j, std::string& out, ReadContext& ctx) { return readString(j, out, ctx); }
};
template <> struct Codec<glm::vec2> : PlainCopy<glm::vec2> {
    static Json shape() { return plainShape("vec2"); }
    static bool read(const Json& j, glm::vec2& out, ReadContext& ctx) { return readFloats(j, &out.x, 2, ctx); }
};
template <> struct Codec<glm::vec3> : PlainCopy<glm::vec3> {
    static Json shape() { return plainShape("vec3"); }
    static bool read(const Json& j, glm::vec3& out, ReadContext& ctx) { return readFloats(j, &out.x, 3, ctx); }
};
template <> struct Codec<glm::vec4> : PlainCopy<glm::vec4> {
    static Json shape() { return plainShape("vec4"); }
    static bool read(const Json& j, glm::vec4& out, ReadContext& ctx) { return readFloats(j, &out.x, 4, ctx); }
};
template <> struct Codec<Color> : PlainCopy<Color> {
    static Json shape() { return plainShape("color"); }
    static bool read(const Json& j, Color& out, ReadContext& ctx) { return readColor(j, out, ctx); }
};

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static Json shape() { return enumShape(std::type_index(typeid(E))); }
    static bool read(const Json& j, E& out, ReadContext& ctx) {
        int v = 0;
        if (!readEnumValue(std::type_index(typeid(E)), j, v, ctx)) return false;
        out = E(v);
        return true;
    }
};

template <> struct Codec<Ref<SceneObject>> {
    // "@Path", "$templates/X.json" or null.
    static Json shape() { return plainShape("object"); }
    static bool read(const Json& j, Ref<SceneObject>& out, ReadContext& ctx) {
        SceneObject* o = nullptr;
        if (!readObjectRef(j, o, ctx)) return false;
        out = o;
        return true;
    }
    static void copy(const Ref<SceneObject>& src, Ref<SceneObject>& dst, const CopyMap& map) { dst = map.object(src.get()); }
};

template <class T> struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static Json shape() { return componentRefShape(std::type_index(typeid(T))); }
    static bool read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        Component* c = nullptr;
        if (!readComponentRef(j, c, ctx, componentTypeName(std::type_index(typeid(T))), [](Component* p) { return dynamic_cast<T*>(p) != nullptr; }))
            return false;
        out = dynamic_cast<T*>(c);
        return true;
    }
    static void copy(const Ref<T>& src, Ref<T>& dst, const CopyMap& map) {
        dst = static_cast<T*>(map.component(src.get()));
    }
};

template <> struct Codec<BoundCall> {
    static Json shape() { return plainShape("call"); }
    static bool read(const Json& j, BoundCall& out, ReadContext& ctx) { return readBoundCall(j, out, ctx); }
    static void copy(const BoundCall& src, BoundCall& dst, const CopyMap& map) {
        dst = src;
        dst.target = map.object(src.target.get());
    }
};

template <class F> struct Codec<std::vector<F>> {
    static Json shape() { return Json{{"type", "array"}, {"of", Codec<F>::shape()}}; }
    static bool read(const Json& j, std::vector<F>& out, ReadContext& ctx) {
        if (!j.is_array()) {
            ctx.error("expected an array, got " + jsonKind(j));
            return false;
        }
        std::vector<F> items(j.size());
        const std::string base = ctx.field;
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.field = base + "[" + std::to_string(i) + "]";
            ok = Codec<F>::read(j[i], items[i], ctx) && ok;
        }
        ctx.field = base;
        if (ok) out = std::move(items);
        return ok;
    }
    static void copy(const std::vector<F>& src, std::vector<F>& dst, const CopyMap& map) {
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) Codec<F>::copy(src[i], dst[i], map);
    }
};

// ---- Structs (records inside a component) ----

template <class S> class StructSchema {
public:
    struct Field {
        std::string name;
        std::function<bool(S&, const Json&, ReadContext&)> read;
        std::function<void(const S&, S&, const CopyMap&)> copy;
        Json (*shape)() = nullptr;
    };
    template <class F> StructSchema& field(const char* name, F S::*member) {
        fields_.push_back({name, [member](S& s, const Json& j, ReadContext& ctx) { return Codec<F>::read(j, s.*member, ctx); },
                           [member](const S& a, S& b, const CopyMap& m) { Codec<F>::copy(a.*member, b.*member, m); },
                           &Codec<F>::shape});
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }

private:
    std::vector<Field> fields_;
};

template <class S> const StructSchema<S>& structSchemaOf() {
    static const StructSchema<S> schema = [] {
        StructSchema<S> s;
        S::describe(s);
        return s;
    }();
    return schema;
}

template <DescribedStruct S> struct Codec<S> {
    // Its fields in declaration order, each {"name", <its shape>}.
    static Json shape() {
        Json fields = Json::array();
        for (const auto& f : structSchemaOf<S>().fields()) {
            Json field = f.shape();
            field["name"] = f.name;
            fields.push_back(std::move(field));
        }
        return Json{{"type", "struct"}, {"fields", std::move(fields)}};
    }
    static bool read(const Json& j, S& out, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.error("expected an object, got " + jsonKind(j));
            return false;
        }
        const auto& schema = structSchemaOf<S>();
        const std::string base = ctx.field;
        bool ok = true;
        // Declaration order, as for component fields; then the keys the struct does not have.
        for (const auto& f : schema.fields()) {
            auto it = j.find(f.name);
            if (it == j.end()) continue;
            ctx.field = base + "." + f.name;
            ok = f.read(out, *it, ctx) && ok;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const auto& f : schema.fields()) known = known || f.name == it.key();
            if (known) continue;
            ctx.field = base + "." + it.key();
            ctx.error("unknown field");
            ok = false;
        }
        ctx.field = base;
        return ok;
    }
    static void copy(const S& src, S& dst, const CopyMap& map) {
        for (const auto& f : structSchemaOf<S>().fields()) f.copy(src, dst, map);
    }
};

// ---- Component types ----

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, ReadContext&)> read;
    std::function<void(const Component&, Component&, const CopyMap&)> copy;
    Json (*shape)() = nullptr;  // as SchemaJson prints it
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const CallArg&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::function<void(const Component&, Validation&)> validate;

    const FieldInfo* field(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // The first operation with this name; with `arg`, the overload taking that argument kind.
    const OpInfo* op(std::string_view n) const {
        for (const auto& o : ops)
            if (o.name == n) return &o;
        return nullptr;
    }
    const OpInfo* op(std::string_view n, ArgKind arg) const {
        for (const auto& o : ops)
            if (o.name == n && o.arg == arg) return &o;
        return nullptr;
    }
    // Creates the component on `object` (detached or live) with this type's schema and hooks.
    Component& addTo(SceneObject& object) const { return object.attachComponent(create(), this, hooks, name); }
};

template <class T> class Schema {
public:
    explicit Schema(TypeInfo& info) : info_(info) {}

    template <class F> Schema& field(const char* name, F T::*member) {
        info_.fields.push_back({name,
                                [member](Component& c, const Json& j, ReadContext& ctx) {
                                    return Codec<F>::read(j, static_cast<T&>(c).*member, ctx);
                                },
                                [member](const Component& a, Component& b, const CopyMap& m) {
                                    Codec<F>::copy(static_cast<const T&>(a).*member, static_cast<T&>(b).*member, m);
                                },
                                &Codec<F>::shape});
        return *this;
    }
    Schema& op(const char* name, void (T::*fn)()) {
        info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const CallArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    Schema& op(const char* name, void (T::*fn)(int)) {
        info_.ops.push_back({name, ArgKind::Int, [fn](Component& c, const CallArg& a) { (static_cast<T&>(c).*fn)(a.i); }});
        return *this;
    }
    Schema& op(const char* name, void (T::*fn)(float)) {
        info_.ops.push_back({name, ArgKind::Float, [fn](Component& c, const CallArg& a) { (static_cast<T&>(c).*fn)(a.f); }});
        return *this;
    }
    Schema& op(const char* name, void (T::*fn)(bool)) {
        info_.ops.push_back({name, ArgKind::Bool, [fn](Component& c, const CallArg& a) { (static_cast<T&>(c).*fn)(a.b); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    // Registers T under `name` (once; a second call returns the first entry). Worlds on any
    // thread may look types up meanwhile: an entry, once in, never changes.
    template <class T> const TypeInfo& add(const std::string& name) {
        if (const TypeInfo* existing = byType(std::type_index(typeid(T)))) return *existing;
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        info->hooks = Component::hookMaskOf<T>();
        info->create = [] { return std::unique_ptr<Component>(new T()); };
        Schema<T> schema(*info);
        if constexpr (requires { T::describe(schema); }) T::describe(schema);
        if constexpr (requires(const T& t, Validation& v) { t.validate(v); })
            info->validate = [](const Component& c, Validation& v) { static_cast<const T&>(c).validate(v); };
        return insert(std::move(info));
    }
    const TypeInfo* byName(std::string_view name) const;
    const TypeInfo* byType(std::type_index type) const;
    template <class T> const TypeInfo* of() const { return byType(std::type_index(typeid(T))); }
    std::vector<const TypeInfo*> all() const;

private:
    // Keeps `info` unless its type came in meanwhile (then the entry already in).
    const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    mutable std::shared_mutex mutex_;
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

template <class T> const TypeInfo& registerComponent(const std::string& name) { return TypeRegistry::global().add<T>(name); }

// Adds a registered component type to an object (registering it under its C++ name if needed
// is not done: unregistered types use SceneObject::addComponent).
template <class T> T& addRegistered(SceneObject& object) {
    const TypeInfo* info = TypeRegistry::global().of<T>();
    return info ? static_cast<T&>(info->addTo(object)) : object.addComponent<T>();
}

} // namespace ts

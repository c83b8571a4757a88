// SchemaJson: every registered component type as the scene files may write it, for
// `tapstride schema --json` and the content tools that check their scenes against it.
//
//   {"components": [{"name": "GamePlay",
//                    "fields": [{"name": "levels", "type": "array", "of": {"type": "object"}}, ...],
//                    "ops": [{"name": "selectLevel", "arg": "int"}, ...]}, ...]}
//
// Types go by name; fields and operations in declaration order (an operation's overloads each
// once); keys inside an entry sorted. A field's "type" is one of bool, int, float, string, vec2,
// vec3, vec4, color, enum ("enum" its name, "values" its names and values in order), object
// ("@Path", "$templates/X.json" or null), component ("component" the type it wants; "@Path#Type"
// or "@Path" or null), call (a bound call), array ("of" its elements) and struct ("fields" as
// above). An operation's "arg" is none, int, float or bool. Call it once every type is
// registered: the same registrations print the same bytes.
#pragma once

#include "engine/scene/Schema.hpp"

#include <string>

namespace ts {

class SchemaJson {
public:
    static Json describe(const TypeRegistry& types);
    // describe() as text, one entry a line down to the fields, ending with a line break.
    static std::string text(const TypeRegistry& types);
    static const char* argName(ArgKind kind);
};

} // namespace ts

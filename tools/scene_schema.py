"""The component types as the game reads them, from `tapstride schema --json` (the build writes it
into its folder as schema.json), and the check of what a builder writes against them.

Every component of a scene, template or part is checked before its file is written: its type is
registered, each field is one of the type's, each value is of the field's type (as the game's
loader reads it: a whole number for an int, a name or a whole number for an enum, "@Path" for a
reference, ...), and each bound call names a registered type, an operation of it and an argument
that operation takes. A fault is one line, as the game's validate words it:

    scenes/Menu.json: Canvas/Settings/Close: Button.onClick[1]: unknown operation "Close" of MenuScript

What this cannot see, the game's `validate` still checks: that a reference resolves, that a
picture or a sound exists, each component's own limits.
"""
import json
import math

import level_fields

MAX_SCHEMA_BYTES = 4 * 1024 * 1024
MAX_SHAPE_DEPTH = 16                # arrays and structs inside one another in one field's shape
INT_RANGE = (-2 ** 31, 2 ** 31 - 1)
FLOAT_MAX = 3.4028234663852886e38   # the largest float the game's fields hold
PLAIN = {"bool", "int", "float", "string", "vec2", "vec3", "vec4", "color", "object", "call"}
ARGS = ("none", "int", "float", "bool")
ARG_WORDS = {"int": "an integer", "float": "a number", "bool": "a boolean"}
CALL_KEYS = ("target", "component", "op", "arg")
HEX = set("0123456789abcdefABCDEF")


class SchemaFault(ValueError):
    pass


def _kind(value):
    """A JSON value's kind, in the game's loader's words."""
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "a boolean"
    if isinstance(value, int):
        return "an integer"
    if isinstance(value, float):
        return "a number"
    if isinstance(value, str):
        return "a string"
    if isinstance(value, list):
        return "an array"
    if isinstance(value, dict):
        return "an object"
    return "something else"


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


class SceneSchema:
    """The schema document of `tapstride schema --json`, checked whole when it is read."""

    def __init__(self, doc):
        if not isinstance(doc, dict) or not isinstance(doc.get("components"), list):
            raise SchemaFault("expected an object with a list \"components\"")
        self.types = {}
        for i, c in enumerate(doc["components"]):
            where = "components[%d]" % i
            if not isinstance(c, dict) or not isinstance(c.get("name"), str) or not c["name"]:
                raise SchemaFault("%s: expected an object with a \"name\"" % where)
            name = c["name"]
            if name in self.types:
                raise SchemaFault("%s: %s is there twice" % (where, name))
            fields, ops = c.get("fields"), c.get("ops")
            if not isinstance(fields, list) or not isinstance(ops, list):
                raise SchemaFault("%s: expected the lists \"fields\" and \"ops\"" % name)
            self.types[name] = {"fields": self._fields(fields, name, 0), "ops": self._ops(ops, name)}

    def _fields(self, fields, where, depth):
        named = {}
        for k, f in enumerate(fields):
            if not isinstance(f, dict) or not isinstance(f.get("name"), str):
                raise SchemaFault("%s: fields[%d]: expected an object with a \"name\"" % (where, k))
            self._shape(f, "%s.%s" % (where, f["name"]), depth)
            named[f["name"]] = f
        return named

    def _shape(self, shape, where, depth):
        if depth > MAX_SHAPE_DEPTH:
            raise SchemaFault("%s: nested deeper than %d" % (where, MAX_SHAPE_DEPTH))
        kind = shape.get("type") if isinstance(shape, dict) else None
        if kind in PLAIN:
            return
        if kind == "enum":
            values = shape.get("values")
            if not isinstance(shape.get("enum"), str) or not isinstance(values, list) or not all(
                    isinstance(v, dict) and isinstance(v.get("name"), str) and type(v.get("value")) is int for v in values):
                raise SchemaFault("%s: an enum needs \"enum\" and \"values\" of names and integers" % where)
        elif kind == "component":
            if not isinstance(shape.get("component"), str):
                raise SchemaFault("%s: a component reference needs the \"component\" it wants" % where)
        elif kind == "array":
            self._shape(shape.get("of"), where + "[]", depth + 1)
        elif kind == "struct":
            if not isinstance(shape.get("fields"), list):
                raise SchemaFault("%s: a struct needs its \"fields\"" % where)
            shape["named"] = self._fields(shape["fields"], where, depth + 1)
        else:
            raise SchemaFault("%s: unknown type %s" % (where, json.dumps(kind)))

    @staticmethod
    def _ops(ops, where):
        out = []
        for k, o in enumerate(ops):
            if not isinstance(o, dict) or not isinstance(o.get("name"), str) or o.get("arg") not in ARGS:
                raise SchemaFault("%s: ops[%d]: expected {\"name\", \"arg\"} with arg one of %s" % (where, k, ", ".join(ARGS)))
            out.append((o["name"], o["arg"]))
        return out

    # ---- Checking a document ----

    def check(self, doc, file, root=None):
        """The faults of a scene ({"objects"}), template ({"template"}) or part ({"components",
        "children"}, the content of the object at path `root`), one line each."""
        faults = []
        if not isinstance(doc, dict):
            return ["%s: expected an object" % file]
        if "template" in doc:
            self._tree(doc["template"], "", file, faults)
        elif "objects" in doc:
            for o in doc["objects"]:
                self._tree(o, "", file, faults)
        else:
            path = root or "(the part's object)"
            self._components(doc.get("components", []), path, file, faults)
            for child in doc.get("children", []):
                self._tree(child, path, file, faults)
        return faults

    def _tree(self, o, parent, file, faults):
        # Walked with a list of its own: a deep tree must not end in a RecursionError.
        open_ = [(o, parent)]
        while open_:
            node, above = open_.pop()
            if not isinstance(node, dict):
                faults.append("%s: %s: expected an object, got %s" % (file, above or "objects", _kind(node)))
                continue
            name = node.get("name", "")
            path = "%s/%s" % (above, name) if above else str(name)
            self._components(node.get("components", []), path, file, faults)
            for ov in node.get("overrides", []):
                if isinstance(ov, dict) and "type" in ov:
                    at = path + ("/" + ov["path"] if ov.get("path") else "")
                    self._components([{k: v for k, v in ov.items() if k in ("type", "enabled", "fields")}], at, file, faults)
            children = node.get("children", [])
            open_.extend((child, path) for child in reversed(children if isinstance(children, list) else []))

    def _components(self, components, path, file, faults):
        if not isinstance(components, list):
            faults.append("%s: %s: components: expected an array, got %s" % (file, path, _kind(components)))
            return
        for i, c in enumerate(components):
            type_ = c.get("type") if isinstance(c, dict) else None
            info = self.types.get(type_) if isinstance(type_, str) else None
            if info is None:
                what = ("unknown component type %s" % json.dumps(type_) if isinstance(type_, str)
                        else "expected {\"type\": ..., \"fields\": {...}}")
                faults.append("%s: %s: components[%d]: %s" % (file, path, i, what))
                continue
            for key in c:
                if key not in ("type", "enabled", "fields", "comment"):
                    faults.append("%s: %s: %s.%s: unknown key of a component (fields go in \"fields\")" % (file, path, type_, key))
            if "enabled" in c and not isinstance(c["enabled"], bool):
                faults.append("%s: %s: %s.enabled: expected a boolean, got %s" % (file, path, type_, _kind(c["enabled"])))
            fields = c.get("fields", {})
            if not isinstance(fields, dict):
                faults.append("%s: %s: %s.fields: expected an object, got %s" % (file, path, type_, _kind(fields)))
                continue
            for key, value in fields.items():
                where = "%s: %s: %s.%s" % (file, path, type_, key)
                shape = info["fields"].get(key)
                if shape is None:
                    faults.append("%s: unknown field" % where)
                    continue
                self._value(value, shape, where, faults)

    def _value(self, value, shape, where, faults):
        kind = shape["type"]
        fault = getattr(self, "_" + kind)(value, shape, where, faults)
        if fault:
            faults.append("%s: %s" % (where, fault))

    # One reader a type, each giving the loader's message for a value it refuses (or None).

    def _bool(self, v, shape, where, faults):
        return None if isinstance(v, bool) else "expected a boolean, got %s" % _kind(v)

    def _int(self, v, shape, where, faults):
        if not isinstance(v, int) or isinstance(v, bool):
            return "expected an integer, got %s" % _kind(v)
        return None if INT_RANGE[0] <= v <= INT_RANGE[1] else "integer out of range"

    def _float(self, v, shape, where, faults):
        if not _is_number(v):
            return "expected a number, got %s" % _kind(v)
        return None if math.isfinite(v) and abs(v) <= FLOAT_MAX else "number out of range"

    def _string(self, v, shape, where, faults):
        return None if isinstance(v, str) else "expected a string, got %s" % _kind(v)

    def _floats(self, v, n):
        if not isinstance(v, list) or len(v) != n:
            return "expected an array of %d numbers, got %s" % (n, _kind(v))
        for item in v:
            fault = self._float(item, None, None, None)
            if fault:
                return fault
        return None

    def _vec2(self, v, shape, where, faults):
        return self._floats(v, 2)

    def _vec3(self, v, shape, where, faults):
        return self._floats(v, 3)

    def _vec4(self, v, shape, where, faults):
        return self._floats(v, 4)

    def _color(self, v, shape, where, faults):
        if isinstance(v, str):
            if len(v) in (7, 9) and v[0] == "#" and all(ch in HEX for ch in v[1:]):
                return None
            return "bad colour %s (write \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a])" % json.dumps(v)
        if isinstance(v, list) and len(v) in (3, 4):
            return self._floats(v, len(v))
        return "expected a colour, got %s" % _kind(v)

    def _enum(self, v, shape, where, faults):
        if not shape["enum"]:
            return "enumeration without registered names"
        if isinstance(v, str):
            return None if any(e["name"] == v for e in shape["values"]) else "%s is not a value of %s" % (json.dumps(v), shape["enum"])
        if isinstance(v, int) and not isinstance(v, bool):
            return None if INT_RANGE[0] <= v <= INT_RANGE[1] else "value out of range for %s" % shape["enum"]
        return "expected a name or an integer of %s, got %s" % (shape["enum"], _kind(v))

    def _object(self, v, shape, where, faults):
        return _object_ref(v)

    def _component(self, v, shape, where, faults):
        if v is None:
            return None
        if not isinstance(v, str) or len(v) < 2 or v[0] != "@":
            return "expected a component reference \"@Path#%s\", got %s" % (
                shape["component"], json.dumps(v) if isinstance(v, str) else _kind(v))
        named = v.partition("#")[2]
        if "#" in v and named not in self.types:
            return "reference %s: no component type is named %s" % (json.dumps(v), json.dumps(named))
        return None

    def _call(self, v, shape, where, faults):
        if not isinstance(v, dict):
            return "expected a bound call {\"target\", \"component\", \"op\"}, got %s" % _kind(v)
        for key in v:
            if key not in CALL_KEYS:
                return "unknown key %s in a bound call" % json.dumps(key)
        if not all(key in v for key in CALL_KEYS[:3]):
            return "a bound call needs \"target\", \"component\" and \"op\""
        target, component, op = v["target"], v["component"], v["op"]
        if isinstance(target, str) and target.startswith("$"):
            return "a bound call targets an object of the file (\"@Path\"), not a template"
        if target is None:
            return "a bound call needs a target"
        fault = _object_ref(target)
        if fault:
            return fault
        for text in (component, op):
            if not isinstance(text, str):
                return "expected a string, got %s" % _kind(text)
        info = self.types.get(component)
        if info is None:
            return "unknown component type %s in a bound call" % json.dumps(component)
        args = [arg for name, arg in info["ops"] if name == op]
        if not args:
            return "unknown operation %s of %s" % (json.dumps(op), component)
        # The overload the game picks: the argument's own kind, an integer for a float, else the
        # one taking something.
        if "arg" in v:
            a = v["arg"]
            given = "bool" if isinstance(a, bool) else "int" if isinstance(a, int) else "float"
            if given in args:
                taken = given
            elif given == "int" and "float" in args:
                taken = "float"
            elif args[0] == "none":
                taken = next((arg for arg in args if arg != "none"), "none")
            else:
                taken = args[0]
        else:
            taken = "none" if "none" in args else args[0]
        if taken == "none":
            return "%s.%s takes no argument" % (component, op) if "arg" in v else None
        if "arg" not in v:
            return "%s.%s takes %s argument" % (component, op, ARG_WORDS[taken])
        return getattr(self, "_" + taken)(v["arg"], None, None, None)

    def _array(self, v, shape, where, faults):
        if not isinstance(v, list):
            return "expected an array, got %s" % _kind(v)
        for i, item in enumerate(v):
            self._value(item, shape["of"], "%s[%d]" % (where, i), faults)
        return None

    def _struct(self, v, shape, where, faults):
        if not isinstance(v, dict):
            return "expected an object, got %s" % _kind(v)
        for key, item in v.items():
            field = shape["named"].get(key)
            if field is None:
                faults.append("%s.%s: unknown field" % (where, key))
            else:
                self._value(item, field, "%s.%s" % (where, key), faults)
        return None


def _object_ref(v):
    if v is None:
        return None
    if not isinstance(v, str):
        return "expected a reference \"@Path\" or \"$template.json\", got %s" % _kind(v)
    if len(v) > 1 and v[0] == "$":
        return None
    if len(v) < 2 or v[0] != "@" or "#" in v:
        return "expected an object reference \"@Path\", got %s" % json.dumps(v)
    return None


def load(path):
    """The schema of the file `tapstride schema --json` wrote, or SystemExit naming it and the
    fault."""
    doc = level_fields.read_json(path, MAX_SCHEMA_BYTES)
    try:
        return SceneSchema(doc)
    except SchemaFault as e:
        raise SystemExit("%s: %s" % (path, e)) from None
    except RecursionError:
        raise SystemExit("%s: nested too deep" % path) from None

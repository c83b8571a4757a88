"""Small builders for the scene files' JSON: objects, components, bound calls, scenery pieces."""


def _r(values):
    return [round(v, 3) for v in values]


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if position is not None:
        t["position"] = _r(position)
    if rotation is not None:
        t["rotation"] = _r(rotation)
    if scale is not None:
        t["scale"] = _r(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def mesh(kind, color, shadow=False):
    return comp("MeshRenderer", mesh=kind, color=color, castShadow=shadow)


def box_collider(size, trigger=False, center=None):
    fields = {"isTrigger": trigger, "size": _r(size)}
    if center is not None:
        fields["center"] = _r(center)
    return {"type": "BoxCollider", "fields": fields}


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def trigger(name, component, position, size, rotation=None, **fields):
    return obj(name, [box_collider(size, True), comp(component, **fields)], position=position, rotation=rotation)


def piece(mesh_name, color, position, rotation=(0, 0, 0), scale=(1, 1, 1), shadow=False):
    """One static piece of a level's scenery; fields at their defaults are left out."""
    p = {"mesh": mesh_name, "color": color, "position": _r(position)}
    if any(abs(v) > 1e-9 for v in rotation):
        p["rotation"] = _r(rotation)
    if any(abs(v - 1) > 1e-9 for v in scale):
        p["scale"] = _r(scale)
    if shadow:
        p["castShadow"] = True
    return p

// RaceMeshes: the models of the race, built by code from the engine's primitives: the "runner"
// (with parts "legLeft", "legRight", "body", "armLeft", "armRight", "head", "cap", "peak"), the
// "balloon", the scenery's "tree", "rock" and "flag", and the "arrow". Each stands on y = 0 and
// is about 1 tall, facing -Z; the arrow lies along -Z around the origin. Every one is closed.
// Parts of fixed colour have tint.a = 0, the rest take the renderer's colour.
//
// registerRaceMeshes() adds them to the MeshLibrary; it must run before any scene naming them
// loads or is validated. Main thread only.
#pragma once

#include "engine/media/MeshLibrary.hpp"

namespace ts {

class RaceMeshes {
public:
    static Mesh runner(MeshDetail detail = MeshDetail::Full);
    static Mesh balloon(MeshDetail detail = MeshDetail::Full);
    static Mesh tree(MeshDetail detail = MeshDetail::Full);
    static Mesh rock();
    static Mesh flag(MeshDetail detail = MeshDetail::Full);
    static Mesh arrow(MeshDetail detail = MeshDetail::Full);
};

// Adds every model with its maker (built when first drawn), replacing any of the same name.
void registerRaceMeshes();

} // namespace ts

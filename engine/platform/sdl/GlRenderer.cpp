/*
 * Draws the 3D part of a frame with OpenGL: opaque meshes, then ground shadows, translucent meshes
 * and debug lines. init() has to succeed first; drawScene() then takes camera, light and settings
 * from the world, has the batcher group renderers and scenery, and runs the passes in that order.
 * gpuMesh() uploads a mesh on first use and keeps it by name until the destructor. warmUp() sends
 * samples through the same passes ahead of play, and noteUse() counts what it missed. The passes
 * share GL state, so their order and what each one restores matter.
 */
#include "engine/platform/sdl/GlRenderer.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/DebugLines.hpp"
#include "engine/media/Light.hpp"
#include "engine/media/MeshLibrary.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/media/Scenery.hpp"
#include "engine/runtime/World.hpp"

#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ts {
namespace {

// Instance attributes: the model matrix's columns at 3..6, the colour at 7.
// Lit per vertex (a software renderer on a phone pays per pixel): the fragment only fogs.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aTint;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec2 uFog;
out vec4 vLitFog;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 m = mat3(model);
    // Inverse-transpose without inverse(): divide by each axis' squared scale (no shear).
    vec3 invScale2 = vec3(1.0 / dot(m[0], m[0]), 1.0 / dot(m[1], m[1]), 1.0 / dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal * invScale2));
    vec3 color = mix(aTint.rgb, aTint.rgb * aColor.rgb, aTint.a);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // Ambient a little brighter on faces that look up at the sky.
    vec3 lit = color * (uAmbient * (0.75 + 0.25 * n.y) + uLightColor * diffuse);
    vec4 viewPosition = uView * (model * vec4(aPosition, 1.0));
    vLitFog = vec4(lit, (-viewPosition.z - uFog.x) / max(uFog.y - uFog.x, 0.001));
    gl_Position = uProjection * viewPosition;
}
)";

// The fog goes by depth along the view. Unclamped, that share is affine in the view position,
// so interpolated from the vertices it is exact at every pixel, even across a long ground face
// that spans the whole fog range; only the clamp is left to the pixel (one varying, no square
// root: a software renderer pays for each per pixel).
constexpr const char* kMeshFragment = R"(
in vec4 vLitFog;
uniform vec3 uFogColor;
uniform float uOpacity;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vLitFog.rgb, uFogColor, clamp(vLitFog.a, 0.0, 1.0)), uOpacity);
}
)";

// One flat quad per spot, parallel to the ground: the corner's two numbers go to x and z and are
// scaled by aSpot.w, so w is half the quad's side, in world units.
constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aSpot;
layout(location = 2) in float aStrength;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out float vStrength;
out float vDistance;
void main() {
    vec3 p = aSpot.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aSpot.w;
    vec4 viewPosition = uView * vec4(p, 1.0);
    vDistance = -viewPosition.z;  // depth, as the meshes' fog
    vCorner = aCorner;
    vStrength = aStrength;
    gl_Position = uProjection * viewPosition;
}
)";

// The square becomes a round blot: full strength up to 0.3 of the way out, half at 0.65, nothing
// from 1.0 on, so the quad's corners (1.41 out) stay clear. Fog lowers the alpha rather than
// mixing in a colour, since the ground below is already fogged.
constexpr const char* kShadowFragment = R"(
in vec2 vCorner;
in float vStrength;
in float vDistance;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    float edge = 1.0 - smoothstep(0.3, 1.0, length(vCorner));
    float fog = clamp((vDistance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(0.02, 0.02, 0.06, vStrength * edge * (1.0 - fog));
}
)";

constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Sets the uniform on the program in use, so the shader's use() has to come first.
void setMat4(const GlShader& s, const char* name, const glm::mat4& m) {
    glUniformMatrix4fv(s.uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

// Fills a per-frame buffer with `count` items, growing it as needed. The old storage is let go
// first, so the driver need not wait for last frame's draws.
void streamBuffer(GLuint buffer, std::size_t& capacity, std::size_t count, std::size_t stride, const void* data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Counted in items, not bytes, and never shrinks. Doubling keeps a slowly growing count from
    // resizing each frame: from 0, a count of 5 gives 5, then a count of 6 gives 10.
    if (count > capacity) capacity = std::max(count, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * stride), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * stride), data);
}

} // namespace

// Needs the GL context still current. Deleting buffer name 0 does nothing, so buffers that a
// failed init() never made need no check.
GlRenderer::~GlRenderer() {
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint buffers[] = {m.vertices, m.indices, m.instances};
        glDeleteBuffers(3, buffers);
    }
    if (shadowVao_) glDeleteVertexArrays(1, &shadowVao_);
    GLuint buffers[] = {shadowCorners_, shadowSpots_, lineVertices_};
    glDeleteBuffers(3, buffers);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
}

// A false return may leave some objects made; the destructor frees them. The vertex arrays set up
// here record the attribute layout once, so a draw only binds them and refills the buffer.
bool GlRenderer::init(bool gles, std::string& why) {
    if (!meshShader_.build("mesh", kMeshVertex, kMeshFragment, gles, why)) return false;
    if (!shadowShader_.build("shadow", kShadowVertex, kShadowFragment, gles, why)) return false;

    // In triangle strip order: the first three corners make one triangle, the last three the
    // other.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &shadowVao_);
    glBindVertexArray(shadowVao_);
    glGenBuffers(1, &shadowCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &shadowSpots_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowSpots_);
    glEnableVertexAttribArray(1);
    // Four floats are read from `center` on, though it holds three: the float right after it in
    // ShadowSpot becomes aSpot.w. The two fields must stay next to each other.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowSpot), reinterpret_cast<void*>(offsetof(ShadowSpot, center)));
    // A divisor of 1 moves on once per instance, so all four corners of a quad read the same spot.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowSpot), reinterpret_cast<void*>(offsetof(ShadowSpot, strength)));
    glVertexAttribDivisor(2, 1);

    if (!lineShader_.build("line", kLineVertex, kLineFragment, gles, why)) return false;
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVertices_);
    // Position (3) and colour (4). drawLines() writes this layout and drawLineData() divides by
    // the same 7, so the three change together.
    const GLsizei lineStride = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, lineStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, lineStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// insert() reports true only the first time a name is seen, so a thing is logged and counted at
// most once. During warm-up the name is still recorded, which is what keeps its later use in play
// quiet.
void GlRenderer::noteUse(const std::string& what) {
    if (used_.insert(what).second && !warming_) {
        ++coldUses_;
        Log::infof("render: first use in play: ", what);
    }
}

// The name alone is the key: once uploaded, a later call with the same name gets the first shape
// back and `mesh` is ignored. A different shape therefore needs a different name, and a mesh
// edited after its upload keeps its old look.
GlRenderer::GpuMesh& GlRenderer::gpuMesh(const std::string& name, const Mesh& mesh) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    noteUse("mesh " + name);
    GpuMesh g;
    // Interleaved position, normal, tint.
    std::vector<float> vertices;
    // Ten floats a vertex: 3 + 3 + 4. The normals and tints are indexed by the vertex count, so
    // both must be at least that long.
    vertices.reserve(mesh.vertexCount() * 10);
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        const glm::vec3 &p = mesh.positions[i], &n = mesh.normals[i];
        const glm::vec4& t = mesh.tints[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.r, t.g, t.b, t.a});
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glGenBuffers(1, &g.indices);
    // The vertex array records this binding, which is why it is made while g.vao is bound and why
    // draws need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    g.indexCount = GLsizei(mesh.indices.size());
    glGenBuffers(1, &g.instances);
    // This buffer has no storage yet. The pointers below record only its name and offsets, so
    // streamBuffer() can allocate and replace the storage later without setting them again.
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    // A mat4 attribute fills four locations, one per column: column 2 goes to location 5 and
    // starts 32 bytes into the model matrix.
    for (GLuint col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(3 + col);
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(offsetof(MeshInstance, model) + col * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + col, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offsetof(MeshInstance, color)));
    glVertexAttribDivisor(7, 1);
    // Unbound so that a later index buffer binding cannot land in this mesh's vertex array.
    glBindVertexArray(0);
    return meshes_.emplace(name, g).first->second;
}

void GlRenderer::drawScene(World& world, glm::ivec2 size, const glm::vec3& viewOffset) {
    // Also drops what the passes counted during warmUp(), and leaves zeros for the passes that
    // return early.
    stats_ = {};
    const RenderSettings defaults;
    const RenderSettings* settings = world.findComponent<RenderSettings>();
    if (!settings) settings = &defaults;
    // A window without height would divide by zero; a square aspect stands in.
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 1.f;

    glm::mat4 view, projection;
    if (Camera* camera = Camera::main(world)) {
        view = camera->view();
        projection = camera->projection(aspect);
    } else {
        if (!warnedNoCamera_) Log::info("render: no main camera; drawing from a default view");
        warnedNoCamera_ = true;
        view = glm::lookAt(glm::vec3(0.f, 4.f, 10.f), glm::vec3(0.f, 0.5f, 0.f), glm::vec3(0.f, 1.f, 0.f));
        projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, 1000.f);
    }
    // Multiplied on the left, the offset is along the camera's own axes: an x of 0.06 slides the
    // scene 0.06 units to the right on screen whichever way the camera faces.
    view = glm::translate(glm::mat4(1.f), viewOffset) * view;

    glViewport(0, 0, size.x, size.y);
    glClearColor(settings->skyColor.r, settings->skyColor.g, settings->skyColor.b, 1.f);
    // glClear obeys the depth mask, so with writes off the old depths would survive and hide the
    // new frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setSceneState();

    // Either list is missing until the first of its kind starts running.
    const MeshRendererList* renderers = world.findSystem<MeshRendererList>();
    const SceneryList* scenery = world.findSystem<SceneryList>();
    if (!renderers && !scenery) {
        // The batcher is not run here, so its lists from an earlier frame are not drawn; debug
        // lines do not depend on it.
        drawLines(world, projection * view);
        return;
    }
    static const std::vector<MeshRenderer*> kNoRenderers;
    static const std::vector<Scenery*> kNoScenery;
    // Deeper than the fog's end there is only fog: nothing there is drawn.
    const glm::mat4 inverse = glm::inverse(view);
    // The inverse view holds the camera in world space: its fourth column is the position, and its
    // third points backwards, as a view looks down its own -z, hence the minus. It is taken after
    // the offset, so culling matches the shaken view.
    batcher_.build(renderers ? renderers->items : kNoRenderers, scenery ? scenery->items : kNoScenery,
                   {projection * view, glm::vec3(inverse[3]), settings->fogEnd, -glm::normalize(glm::vec3(inverse[2]))});

    // Used when the world has no Light: white, from above and slightly aslant.
    glm::vec3 lightDirection = glm::normalize(glm::vec3(-0.3f, -1.f, -0.5f));
    glm::vec3 lightColor(1.f);
    if (const Light* light = world.findComponent<Light>()) {
        lightDirection = light->direction();
        lightColor = rgb(light->color) * light->intensity;
    }
    const glm::vec2 fog(settings->fogStart, settings->fogEnd);

    meshShader_.use();
    setMat4(meshShader_, "uView", view);
    setMat4(meshShader_, "uProjection", projection);
    glUniform3fv(meshShader_.uniform("uLightDirection"), 1, glm::value_ptr(lightDirection));
    glUniform3fv(meshShader_.uniform("uLightColor"), 1, glm::value_ptr(lightColor));
    const glm::vec3 ambient = rgb(settings->ambient), fogColor = rgb(settings->fogColor);
    glUniform3fv(meshShader_.uniform("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform3fv(meshShader_.uniform("uFogColor"), 1, glm::value_ptr(fogColor));
    glUniform2fv(meshShader_.uniform("uFog"), 1, glm::value_ptr(fog));
    // drawTranslucent() changes this uniform on the same program, and opaque meshes need it at 1.
    glUniform1f(meshShader_.uniform("uOpacity"), 1.f);
    for (const std::size_t index : batcher_.drawOrder()) {
        const MeshBatcher::Batch& batch = batcher_.batches()[index];
        noteUse("meshes");
        GpuMesh& g = gpuMesh(batch.key, *batch.shape);
        glBindVertexArray(g.vao);
        // The mesh's instance buffer is refilled just before each draw, so batches and translucent
        // items of one mesh can share it.
        streamBuffer(g.instances, g.capacity, batch.instances.size(), sizeof(MeshInstance), batch.instances.data());
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(batch.instances.size()));
        ++stats_.drawCalls;
        // 36 indices are 12 triangles; drawn for 10 instances they count as 120.
        stats_.triangles += std::size_t(g.indexCount / 3) * batch.instances.size();
    }
    stats_.instances = batcher_.drawnCount();
    stats_.culled = batcher_.culledCount();
    // Shadows go after the opaque meshes because they are tested against their depths, and before
    // the translucent ones, which blend over them.
    drawShadows(batcher_.shadows(), view, projection, fog);
    drawTranslucent(batcher_.translucent());
    drawLines(world, projection * view);
    glBindVertexArray(0);
}

// Draws in the order given without sorting. Since no depth is written, overlapping items blend
// correctly only if the farther one comes first in the list.
void GlRenderer::drawTranslucent(const std::vector<MeshBatcher::Translucent>& items) {
    stats_.translucent = items.size();
    if (items.empty()) return;
    noteUse("translucent");
    // The mesh program's view, light and fog are still the frame's: only the opacity changes.
    meshShader_.use();
    // Over everything opaque (and the shadows), each blended over what is behind it: depth
    // tested, so a nearer opaque thing still hides it, but never written, so one translucent
    // thing does not hide another drawn after it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // drawShadows() leaves culling off; without this the back faces would be blended in too and
    // show through the front.
    glEnable(GL_CULL_FACE);
    const GLint opacity = meshShader_.uniform("uOpacity");
    for (const MeshBatcher::Translucent& t : items) {
        GpuMesh& g = gpuMesh(*t.mesh, *t.shape);
        glBindVertexArray(g.vao);
        streamBuffer(g.instances, g.capacity, 1, sizeof(MeshInstance), &t.instance);
        glUniform1f(opacity, t.opacity);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats_.drawCalls;
        stats_.triangles += std::size_t(g.indexCount / 3);
    }
    // The value stays with the program after this call, so it is put back to opaque.
    glUniform1f(opacity, 1.f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Shared by drawScene() and warmUp() so both draw under the same states. The depth mask is not
// among them: drawScene() sets it itself, before its clear.
void GlRenderer::setSceneState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
}

// Draws each mesh named in the world once, in both details, then one shadow, one translucent mesh
// and one line, so that uploads and the driver's first-draw work happen here and not in play.
void GlRenderer::warmUp(World& world) {
    // Has to be cleared on each way out, or noteUse() would stay silent for the rest of the run.
    warming_ = true;
    std::set<std::string> names;
    for (const auto& root : world.roots()) {
        std::vector<MeshRenderer*> renderers;
        root->getComponentsInChildren(renderers, true);
        for (const MeshRenderer* r : renderers) names.insert(r->mesh);
        std::vector<Scenery*> scenery;
        root->getComponentsInChildren(scenery, true);
        for (const Scenery* sc : scenery)
            for (const SceneryPiece& piece : sc->pieces) names.insert(piece.mesh);
    }
    // A scene that starts with nothing 3D (the splash, the menus) draws no mesh, shadow or
    // line until it changes; the compiling is left to the scene that has them.
    if (names.empty()) {
        warming_ = false;
        return;
    }
    // One pixel, off the picture once the frame clears; the states are the frame's own.
    glViewport(0, 0, 1, 1);
    setSceneState();
    const glm::mat4 view = glm::lookAt(glm::vec3(0.f, 0.f, 5.f), glm::vec3(0.f), glm::vec3(0.f, 1.f, 0.f));
    const glm::mat4 projection = glm::perspective(glm::radians(60.f), 1.f, 0.3f, 100.f);
    const glm::vec2 fog(50.f, 100.f);
    meshShader_.use();
    setMat4(meshShader_, "uView", view);
    setMat4(meshShader_, "uProjection", projection);
    const MeshInstance one{glm::mat4(1.f), glm::vec4(1.f)};
    for (const std::string& name : names)
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
            const Mesh* mesh = MeshLibrary::find(name, detail);
            if (!mesh) continue;
            // The two details need separate keys, as gpuMesh() would otherwise return the full
            // shape for both. These must equal the keys drawScene() gets from its batches, or the
            // mesh would be uploaded again in play.
            GpuMesh& g = gpuMesh(detail == MeshDetail::Full ? name : name + "#coarse", *mesh);
            glBindVertexArray(g.vao);
            streamBuffer(g.instances, g.capacity, 1, sizeof(MeshInstance), &one);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        }
    glUniform1f(meshShader_.uniform("uOpacity"), 1.f);
    // gpuMesh() has marked the meshes one by one; this is the general mark that drawScene() makes
    // for its first batch.
    noteUse("meshes");
    // The shadow, translucent and line passes with one of each, through their own state changes
    // (a race's ghost comes only once the race has begun).
    drawShadows({ShadowSpot{glm::vec3(0.f), 1.f, 1.f}}, view, projection, fog);
    // The set is not empty, thanks to the return above, and it outlives the call below, which
    // takes a pointer to this name.
    const std::string& first = *names.begin();
    if (const Mesh* mesh = MeshLibrary::find(first))
        drawTranslucent({MeshBatcher::Translucent{&first, mesh, one, 0.5f, 0.f}});
    // Two vertices of 7 floats: a white line from the origin to (1, 1, 0). It skips drawLines(),
    // which would draw nothing unless the world had debug lines switched on.
    lineData_.assign({0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 0.f, 1.f, 1.f, 1.f, 1.f});
    drawLineData(projection * view);
    glBindVertexArray(0);
    warming_ = false;
}

void GlRenderer::drawShadows(const std::vector<ShadowSpot>& spots, const glm::mat4& view, const glm::mat4& projection,
                             const glm::vec2& fog) {
    stats_.shadows = spots.size();
    if (spots.empty()) return;
    noteUse("shadows");
    shadowShader_.use();
    setMat4(shadowShader_, "uView", view);
    setMat4(shadowShader_, "uProjection", projection);
    glUniform2fv(shadowShader_.uniform("uFog"), 1, glm::value_ptr(fog));
    glBindVertexArray(shadowVao_);
    streamBuffer(shadowSpots_, shadowCapacity_, spots.size(), sizeof(ShadowSpot), spots.data());
    // Over the ground, under the casters: test depth, write none, pulled a little forward.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Seen from above, the corners run clockwise, so the quad is a back face and culling would
    // drop it. Culling stays off afterwards; the passes that need it switch it on themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Without the pull, a shadow level with the ground would have about the same depth, and
    // GL_LESS would reject it in patches.
    glPolygonOffset(-1.f, -1.f);
    // One call covers all the spots, four corners for each; these triangles are not added to
    // stats_.triangles.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(spots.size()));
    ++stats_.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::drawLines(World& world, const glm::mat4& viewProjection) {
    const DebugLines* debug = world.findSystem<DebugLines>();
    if (!debug || !debug->enabled || debug->lines().empty()) return;
    // clear() keeps the vector's storage, so a steady number of lines allocates nothing per frame.
    lineData_.clear();
    for (const DebugLines::Line& l : debug->lines()) {
        const Color& c = l.color;
        lineData_.insert(lineData_.end(), {l.from.x, l.from.y, l.from.z, c.r, c.g, c.b, c.a});
        lineData_.insert(lineData_.end(), {l.to.x, l.to.y, l.to.z, c.r, c.g, c.b, c.a});
    }
    drawLineData(viewProjection);
    stats_.lines = debug->lines().size();
}

// Draws what the caller has put in lineData_, which must be whole pairs of 7-float vertices: 14
// floats are 2 vertices, one line.
void GlRenderer::drawLineData(const glm::mat4& viewProjection) {
    const std::size_t vertexCount = lineData_.size() / 7;
    noteUse("lines");
    lineShader_.use();
    setMat4(lineShader_, "uViewProjection", viewProjection);
    glBindVertexArray(lineVao_);
    streamBuffer(lineVertices_, lineCapacity_, vertexCount, 7 * sizeof(float), lineData_.data());
    // Depth-tested so a ray reads as in front of or behind things; writes none, blends its alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Lets a line through where its depth equals what is already drawn, as with one lying on a
    // surface; the meshes' GL_LESS is put back below.
    glDepthFunc(GL_LEQUAL);
    glDrawArrays(GL_LINES, 0, GLsizei(vertexCount));
    ++stats_.drawCalls;
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace ts

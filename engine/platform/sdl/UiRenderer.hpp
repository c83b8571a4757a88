// UiRenderer: the interface, drawn over the 3D pass. Every running Canvas in sortOrder (equal
// orders in tree order; a canvas inside another is its own layer, as UiPointer sees them),
// within a canvas its objects in tree order, each object's Image under its text.
//
// Images draw their picture's pixels (uploaded once per picture, premultiplied, mipmapped; the
// library's copy let go once uploaded; the texture let go once the library replaces the picture)
// or a plain rectangle, tinted by their colour, cut
// by their fill, a picture's border kept at its size (times the canvas's scale) when stretched
// (not under a radial fill); a Button on the same object darkens its image while pressed and greys it while
// not interactable. TextLabels (bold) and TextFields (regular) draw through TextCache, wrapped
// at their rect's width and placed by their alignment; a TextField shows its text in the style
// of a TextLabel on its object, instead of the label's text. Camera-space canvases are drawn
// like screen overlays for now. Over everything, the world's current notice (Notices.hpp).
//
// Needs the window's GL context current from init() to destruction. draw() leaves blending on
// and depth testing off; the 3D pass sets its own state every frame.
#pragma once

#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/GlShader.hpp"
#include "engine/platform/sdl/TextCache.hpp"

#include <cstdint>
#include <epoxy/gl.h>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ts {

class Image;
class SceneObject;
class World;
struct Picture;
struct PixelImage;

class UiRenderer {
public:
    struct Stats {
        std::size_t images = 0;
        std::size_t texts = 0;
        std::size_t drawCalls = 0;
    };

    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Builds the shader for the context's flavour; false with the reason. Text that cannot be
    // had (no SDL_ttf, no fonts) is logged once and left out; it does not fail this.
    bool init(bool gles, std::string& why);
    // A plain box drawn over every canvas (the ad stand-ins): a colour, and a bold text
    // centred in it when not empty.
    struct Box {
        PixelRect rect;
        glm::vec4 color{1.f};
        std::string text;
        float textPixels = 0.f;
        glm::vec4 textColor{1.f};
    };

    // Draws into the bound framebuffer of `size` pixels, which is also the layout's screen;
    // `over` goes on top, in its order.
    void draw(World& world, glm::ivec2 size, const std::vector<Box>& over = {});

    const Stats& stats() const { return stats_; }
    // Before the first frame of a scene: uploads the picture of every Image in it (inactive
    // panels too) and draws a plain rectangle, a picture and a text once into one pixel of the
    // bound framebuffer, which the frame's clear then covers (see GlRenderer::warmUp).
    void warmUp(World& world);
    // Before warmUp, with time to spare (the 3D pass's warm-up): starts the pictures of the
    // scene's Images being made on another thread, so that warmUp finds them made or halfway.
    void prepare(World& world);
    // Pictures uploaded and kinds of texture drawn for the first time outside warmUp.
    std::size_t coldUses() const { return coldUses_; }
    TextCache& text() { return text_; }
    std::size_t pictureTextures() const { return pictures_.size(); }

private:
    struct Vertex {
        glm::vec2 position;  // pixels, y down
        glm::vec2 uv;
        glm::vec4 color;     // premultiplied
        float grey;          // 1: shown without colour
    };
    // Consecutive triangles with one texture.
    struct Run {
        GLuint texture;
        std::size_t first, count;
    };
    struct PictureTexture {
        std::uint64_t serial = 0;  // PictureLibrary::serial of what was uploaded
        GLuint id = 0;
    };

    static std::vector<std::string> scenePictures(World& world);
    void drawLayer(const SceneObject& o, bool layerRoot, glm::vec2 screen);
    void drawObject(const SceneObject& o, glm::vec2 screen);
    // The world's notice, over the interface.
    void addNotice(const std::string& notice, glm::vec2 screen);
    void addBox(const Box& box);
    void addImage(const Image& image, const PixelRect& rect, float scale, glm::vec4 tint, float grey);
    void addTriangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c);
    GLuint pictureTexture(const Picture* picture);
    // Draws vertices_ by runs_ into a framebuffer of `size` pixels.
    void submit(glm::ivec2 size);
    void noteUse(const std::string& what);

    GlShader shader_;
    GLuint vao_ = 0, buffer_ = 0;
    std::size_t capacity_ = 0;  // vertices the buffer holds
    GLuint white_ = 0;          // 1 x 1, for plain rectangles
    std::map<std::string, PictureTexture, std::less<>> pictures_;  // by picture name
    std::set<GLuint> pictureIds_;  // the textures of pictures_
    TextCache text_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    Stats stats_;
    std::set<std::string> used_;  // kinds of texture drawn so far
    std::size_t coldUses_ = 0;
    bool warming_ = false;
};

} // namespace ts

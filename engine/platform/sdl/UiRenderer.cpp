/*
 * Turns the world's canvases into one list of textured triangles and draws them in a few calls
 * over what the framebuffer already holds. draw() walks the object trees in layer order, and the
 * add functions append to vertices_ and runs_, which submit() then uploads and draws. Positions
 * are pixels of the target with y growing downwards, and colours are premultiplied by alpha on
 * their way into a vertex. Picture textures are kept by name and refreshed when the library's
 * serial changes, while text textures come from the TextCache. init() has to succeed first;
 * prepare() and warmUp() may run before play so that uploads and first draws do not fall into it.
 */
#include "engine/platform/sdl/UiRenderer.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/PixelImage.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/runtime/World.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace ts {
namespace {

// Pixels become clip coordinates with y turned over: on a 540 x 960 target (0, 0) goes to (-1, 1),
// the top left, and (270, 240) to (0, 0.5). The locations 0 to 3 must match the attribute pointers
// set in init().
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGrey;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vGrey;
void main() {
    vUv = aUv;
    vColor = aColor;
    vGrey = aGrey;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Texture and colour are both premultiplied; grey keeps the brightness, a little dimmed.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vGrey;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    float luma = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(mix(c.rgb, vec3(luma * 0.8), vGrey), c.a);
}
)";

constexpr float kPressedShade = 0.75f;   // a held button's image
constexpr float kPlaceholderAlpha = 0.5f;
constexpr float kFieldFontSize = 48.f;   // a TextField with no TextLabel beside it
const Color kFieldText{0.13f, 0.13f, 0.15f, 1.f};
// The engine's notice: a dark band across the lower screen, its text white, sized by height.
constexpr float kNoticeTop = 0.80f, kNoticeHeight = 0.07f, kNoticeFont = 0.028f;
// Straight alpha, like the other colours here; addNotice() premultiplies it.
const glm::vec4 kNoticeBand{0.f, 0.f, 0.f, 0.78f};

// Both tree walks stop at an object that fails this, so its whole subtree goes undrawn with it.
bool shown(const SceneObject& o) { return o.activeInHierarchy() && !o.markedForDestroy(); }

// Depth first, a parent's canvas before its children's; draw() relies on this order for canvases
// of equal sortOrder. A disabled canvas is left out, but the walk still goes on to the canvases
// below it.
void collectCanvases(const SceneObject& o, std::vector<const Canvas*>& out) {
    if (!shown(o)) return;
    for (const Canvas* c : o.getComponents<Canvas>())
        if (c->activeAndEnabled()) out.push_back(c);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectCanvases(*o.child(i), out);
}

// submit() blends with GL_ONE for the source, so a colour has to carry its alpha already: (1, 0.5,
// 0, 0.5) becomes (0.5, 0.25, 0, 0.5). Applying it twice would darken translucent colours.
glm::vec4 premultiplied(glm::vec4 c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }
glm::vec4 vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// The rect an object's own components draw in; false when it has none.
bool rectOf(const SceneObject& o, glm::vec2 screen, PixelRect& rect, float& scale) {
    // A UiRect wins over a Canvas on the same object. One that belongs to no canvas is drawn at
    // scale 1.
    if (const UiRect* r = o.getComponent<UiRect>()) {
        rect = r->screenRect(screen);
        const Canvas* c = r->canvas();
        scale = c ? c->scaleFor(screen) : 1.f;
        return true;
    }
    // A canvas without a UiRect covers the whole screen.
    if (const Canvas* c = o.getComponent<Canvas>()) {
        rect = {{0.f, 0.f}, screen};
        scale = c->scaleFor(screen);
        return true;
    }
    // The object draws nothing itself, yet drawLayer() still visits its children.
    return false;
}

// The next mipmap level of w x h RGBA bytes, half the size rounded down (at least 1): each pixel
// the mean of the 2 x 2 above it, an odd last row or column left out as GL sizes the level.
std::vector<std::uint8_t> halved(const std::vector<std::uint8_t>& rgba, int w, int h) {
    // A 5 x 3 level gives 2 x 1: column 4 and row 2 are read by no output pixel.
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    std::vector<std::uint8_t> out(std::size_t(hw) * std::size_t(hh) * 4);
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            // The clamps matter only for a side of 1: there both samples are pixel 0, which counts
            // twice, so a 1-pixel side averages along the other side alone.
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) { return unsigned(rgba[(std::size_t(py) * std::size_t(w) + std::size_t(px)) * 4 + std::size_t(c)]); };
                // The 2 added before dividing rounds to nearest: 10, 10, 11 and 11 sum to 42 and
                // give 11, where plain division would give 10. The largest sum, 1020 + 2, still
                // yields 255.
                out[(std::size_t(y) * std::size_t(hw) + std::size_t(x)) * 4 + std::size_t(c)] =
                    std::uint8_t((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
            }
        }
    return out;
}

// Alignments count row by row in threes, so the remainder is the column and the quotient the row:
// 5 is column 2, row 1. Only the column matters to how wrapped lines line up; drawObject() uses
// both to place the block.
TextCache::Lines linesFor(TextAlignment a) {
    const int column = int(a) % 3;
    return column == 0 ? TextCache::Lines::Left : column == 2 ? TextCache::Lines::Right : TextCache::Lines::Center;
}

} // namespace

// The window's GL context must still be current here. The guards skip what an init() that failed
// early never made.
UiRenderer::~UiRenderer() {
    for (auto& [key, p] : pictures_) glDeleteTextures(1, &p.id);
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Only a shader that does not build makes this fail; without fonts the interface still draws its
// images and boxes.
bool UiRenderer::init(bool gles, std::string& why) {
    if (!shader_.build("interface", kVertex, kFragment, gles, why)) return false;
    shader_.use();
    // A uniform is set on the program in use, hence use() first. Unit 0 is the one submit() binds
    // its textures to.
    glUniform1i(shader_.uniform("uTexture"), 0);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    // Each attribute pointer below records the buffer bound at that moment into the vertex array,
    // so the buffer is bound before them. submit() gives this same buffer new storage, which
    // leaves the pointers valid.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, grey)));
    glBindVertexArray(0);

    // One opaque white texel lets plain areas go through the same shader as pictures: the vertex
    // colour alone decides. It also stands in for a picture that cannot be found.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::string textWhy;
    if (!text_.init(textWhy)) Log::warningf("interface: text will not be drawn: ", textWhy);
    return true;
}

// Gives the texture of a picture, uploading it on first use or when its serial in the library has
// moved on. White comes back for null or for a picture without pixels, so an image then shows as a
// plain tinted rectangle.
GLuint UiRenderer::pictureTexture(const Picture* picture) {
    if (!picture) return white_;
    PictureLibrary& library = PictureLibrary::global();
    const std::uint64_t serial = library.serial(picture->name);
    auto it = pictures_.find(picture->name);
    if (it != pictures_.end() && it->second.serial == serial) return it->second.id;
    // Made already, or made now (or waited for) through the library; made again where an
    // earlier window's upload let them go.
    std::shared_ptr<const PixelImage> pixels = library.pixels(picture->name);
    if (!pixels || pixels->empty()) return white_;
    if (it == pictures_.end()) {
        it = pictures_.try_emplace(picture->name).first;
    } else {  // replaced in the library: uploaded again
        // The id leaves pictureIds_ as well, because GL may hand the same number to a text texture
        // later, and submit() would then take that for a picture.
        glDeleteTextures(1, &it->second.id);
        pictureIds_.erase(it->second.id);
    }
    // This serial was read before the pixels were asked for. Should it change in between, the
    // stored one no longer matches and the next use uploads again.
    it->second.serial = serial;
    if (!warming_) {
        ++coldUses_;
        Log::infof("interface: picture uploaded in play: ", picture->name);
    }
    int w = pixels->width, h = pixels->height, level = 0;
    const std::vector<std::uint8_t>& rgba = pixels->rgba;
    std::vector<std::uint8_t> bytes(rgba.size());
    // Premultiplied before any level is halved, so the hidden colour of transparent pixels does
    // not bleed into the edges of smaller levels. Adding 127 rounds to nearest: 201 at alpha 128
    // is 100.9 and is stored as 101.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) bytes[i + c] = std::uint8_t((rgba[i + c] * a + 127) / 255);
        bytes[i + 3] = std::uint8_t(a);
    }
    // From here the texture holds the picture: the copy in memory goes before the smaller levels
    // are made.
    library.letGo(picture->name);
    // rgba refers into this image and must not be read from here on; bytes holds the premultiplied
    // copy. Keeping the pointer would keep the pixels in memory despite letGo().
    pixels.reset();
    glGenTextures(1, &it->second.id);
    pictureIds_.insert(it->second.id);
    glBindTexture(GL_TEXTURE_2D, it->second.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Logos and icons are mostly drawn smaller than they are: every level down to 1 x 1,
    // halved here rather than by glGenerateMipmap, which a software driver runs as draws that
    // build shaders of their own (tens of milliseconds before the first frame).
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // The mipmap filter set below needs every level to exist. A 5 x 3 picture gets 2 x 1 and then
    // 1 x 1, levels 1 and 2.
    while (w > 1 || h > 1) {
        // halved() takes the size of the level above, so w and h are halved only after it.
        bytes = halved(bytes, w, h);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return it->second.id;
}

// A triangle joins the last run if the texture is the same and otherwise starts a new one. Earlier
// runs are never reopened, as that would change what covers what: two white triangles, one of text
// and one white make runs of 6, 3 and 3 vertices.
void UiRenderer::addTriangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, vertices_.size(), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    runs_.back().count += 3;
}

void UiRenderer::addImage(const Image& image, const PixelRect& rect, float scale, glm::vec4 tint, float grey) {
    const float fill = image.fillMethod == FillMethod::None ? 1.f : image.fillAmount();
    const glm::vec2 size = rect.size();
    // Besides skipping what cannot be seen, this keeps the divisions by size below away from zero.
    if (fill <= 0.f || size.x <= 0.f || size.y <= 0.f || tint.a <= 0.f) return;
    const Picture* picture = image.picture.empty() ? nullptr : PictureLibrary::global().find(image.picture);
    const GLuint texture = pictureTexture(picture);
    const glm::vec4 color = premultiplied(tint);
    // Texture coordinates run from (0, 0) at the rect's top left to (1, 1) at its bottom right.
    // Pictures are uploaded top row first, so nothing has to be flipped.
    auto vertex = [&](glm::vec2 p) { return Vertex{p, (p - rect.min) / size, color, grey}; };
    ++stats_.images;

    // A partial radial fill stretches the whole picture over the rect; the picture's border plays
    // no part in it.
    if (image.fillMethod == FillMethod::Radial360 && fill < 1.f) {
        // A fan from the centre, clockwise on screen (y down: growing angles) from the origin's
        // side. The rect's edges are straight, so its corners and the two ends are all it needs.
        static constexpr std::array<float, 4> kStart{90.f, 0.f, -90.f, 180.f};  // bottom, right, top, left
        const float start = kStart[std::size_t(std::clamp(image.fillOrigin, 0, 3))];
        const float sweep = fill * 360.f;
        const glm::vec2 c = rect.center(), half = size * 0.5f;
        std::vector<float> angles{start};
        for (glm::vec2 corner : {glm::vec2{1, 1}, glm::vec2{-1, 1}, glm::vec2{-1, -1}, glm::vec2{1, -1}}) {
            const float a = std::atan2(corner.y * half.y, corner.x * half.x) * 180.f / std::numbers::pi_v<float>;
            // Degrees from the start to the corner, clockwise. Adding 720 keeps the value
            // positive, since fmod keeps the sign of its input. On a square filled to 0.5 from the
            // top (-90), the corners lie 135, 225, 315 and 45 ahead; the sweep of 180 keeps 45 and
            // 135, so the fan's angles are -90, -45, 45 and 90, the right half.
            const float ahead = std::fmod(a - start + 720.f, 360.f);
            // A corner exactly at the start or the end is left out, as it would only add an empty
            // triangle.
            if (ahead > 0.f && ahead < sweep) angles.push_back(start + ahead);
        }
        std::sort(angles.begin() + 1, angles.end());
        angles.push_back(start + sweep);
        // Follows the ray from the centre to the rect's edge: tx reaches a vertical side, ty a
        // horizontal one, and the nearer counts. A ray parallel to a side gets 1e30 for it, so the
        // other one decides.
        auto edge = [&](float degrees) {
            const float r = degrees * std::numbers::pi_v<float> / 180.f;
            const glm::vec2 d{std::cos(r), std::sin(r)};
            const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
            const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
            return c + d * std::min(tx, ty);
        };
        for (std::size_t i = 1; i < angles.size(); ++i)
            addTriangle(texture, vertex(c), vertex(edge(angles[i - 1])), vertex(edge(angles[i])));
        return;
    }

    // Columns and rows of the picture: one of each, or three when its border is kept.
    std::array<float, 4> xs{rect.min.x, rect.max.x}, us{0.f, 1.f}, ys{rect.min.y, rect.max.y}, vs{0.f, 1.f};
    std::size_t lines = 2;  // of xs, us, ys and vs in use
    // White has no border to keep, so a picture that could not be uploaded stays a single quad.
    if (picture && picture->border > 0 && texture != white_ && picture->width > 0 && picture->height > 0) {
        const float b = float(picture->border);
        // The border is scaled on screen and capped at half the rect, so that opposite borders
        // meet rather than cross. A border of 12 at scale 2 on a rect 40 wide would be 24 and
        // becomes 20; the middle column is then empty and skipped. In a picture 64 wide it spans
        // 12 / 64 = 0.1875 of the texture.
        const float bx = std::min(b * scale, size.x * 0.5f), by = std::min(b * scale, size.y * 0.5f);
        const float bu = std::min(b / float(picture->width), 0.5f), bv = std::min(b / float(picture->height), 0.5f);
        xs = {rect.min.x, rect.min.x + bx, rect.max.x - bx, rect.max.x};
        us = {0.f, bu, 1.f - bu, 1.f};
        ys = {rect.min.y, rect.min.y + by, rect.max.y - by, rect.max.y};
        vs = {0.f, bv, 1.f - bv, 1.f};
        lines = 4;
    }
    // A horizontal fill cuts the quads, not the picture: texture coordinates follow the cut.
    float from = rect.min.x, to = rect.max.x;
    // Origin 1 keeps the right side, any other value the left. A rect from 100 to 300 filled to
    // 0.25 is drawn from 250 to 300 or from 100 to 150.
    if (image.fillMethod == FillMethod::Horizontal && fill < 1.f) {
        if (image.fillOrigin == 1)
            from = rect.max.x - size.x * fill;
        else
            to = rect.min.x + size.x * fill;
    }
    for (std::size_t i = 0; i + 1 < lines; ++i) {
        const float x0 = std::max(xs[i], from), x1 = std::min(xs[i + 1], to);
        if (x1 <= x0) continue;
        // Above zero here: a column of no width has been skipped by the test before. For a single
        // column from 100 to 300 cut at 150, u ends at 0.25.
        const float span = xs[i + 1] - xs[i];
        auto u = [&](float x) { return us[i] + (us[i + 1] - us[i]) * (x - xs[i]) / span; };
        const float u0 = u(x0), u1 = u(x1);
        for (std::size_t j = 0; j + 1 < lines; ++j) {
            if (ys[j + 1] <= ys[j]) continue;
            const Vertex tl{{x0, ys[j]}, {u0, vs[j]}, color, grey}, tr{{x1, ys[j]}, {u1, vs[j]}, color, grey},
                bl{{x0, ys[j + 1]}, {u0, vs[j + 1]}, color, grey}, br{{x1, ys[j + 1]}, {u1, vs[j + 1]}, color, grey};
            addTriangle(texture, tl, bl, tr);
            addTriangle(texture, tr, bl, br);
        }
    }
}

// Images come first and text second, so text lies over the images of its own object.
void UiRenderer::drawObject(const SceneObject& o, glm::vec2 screen) {
    PixelRect rect;
    float scale = 1.f;
    if (!rectOf(o, screen, rect, scale)) return;

    // The first enabled Button sets the look of every Image on this same object; images on child
    // objects do not follow it.
    const Button* button = nullptr;
    for (const Button* b : o.getComponents<Button>())
        if (b->activeAndEnabled()) {
            button = b;
            break;
        }
    for (const Image* image : o.getComponents<Image>()) {
        if (!image->activeAndEnabled()) continue;
        glm::vec4 tint = vec(image->color);
        float grey = 0.f;
        // A button that cannot be used is grey even while held. Text on the object keeps its
        // colour either way.
        if (button && !button->interactable) {
            grey = 1.f;
        } else if (button && button->pressed()) {
            tint.r *= kPressedShade, tint.g *= kPressedShade, tint.b *= kPressedShade;
        }
        addImage(*image, rect, scale, tint, grey);
    }

    // A TextField shows its text in the style of a TextLabel beside it, in place of the label's.
    const TextField* field = nullptr;
    for (const TextField* f : o.getComponents<TextField>())
        if (f->activeAndEnabled()) {
            field = f;
            break;
        }
    auto text = [&](const std::string& s, TextCache::Face face, float fontSize, Color colour, TextAlignment align) {
        // Text is rasterised at its final size on screen, never stretched from another, and at no
        // less than 1 pixel.
        const int px = std::max(1, int(std::lround(fontSize * scale)));
        const glm::vec2 size = rect.size();
        const TextCache::Texture* t = text_.get(s, face, px, colour, std::max(0, int(size.x)), linesFor(align));
        if (!t) return;
        // Column and row, 0 to 2, put none, half or all of the spare space before the text: 80
        // pixels of text in a rect 200 wide start at 0, 60 or 120. Text larger than the rect makes
        // the space negative and sticks out on the other side, or on both when centred.
        const int column = int(align) % 3, row = int(align) / 3;
        const glm::vec2 tex{glm::vec2(t->size)};
        // Whole pixels, so the glyphs land on the screen's pixels as they were drawn.
        const glm::vec2 at{std::round(rect.min.x + (size.x - tex.x) * 0.5f * float(column)),
                           std::round(rect.min.y + (size.y - tex.y) * 0.5f * float(row))};
        // The texture already has the text's rgb, so the vertex is white with only the alpha
        // applied. A label that fades can thus keep using one texture.
        const glm::vec4 color = premultiplied({1.f, 1.f, 1.f, colour.a});
        const Vertex tl{at, {0, 0}, color, 0}, tr{{at.x + tex.x, at.y}, {1, 0}, color, 0},
            bl{{at.x, at.y + tex.y}, {0, 1}, color, 0}, br{at + tex, {1, 1}, color, 0};
        addTriangle(t->id, tl, bl, tr);
        addTriangle(t->id, tr, bl, br);
        ++stats_.texts;
    };
    // Each enabled label is drawn when there is no field; with one, only the first label counts,
    // for its style.
    const TextLabel* label = nullptr;
    for (const TextLabel* l : o.getComponents<TextLabel>())
        if (l->activeAndEnabled()) {
            if (!field) text(l->text, TextCache::Face::Bold, l->fontSize, l->color, l->alignment);
            if (!label) label = l;
        }
    if (field) {
        // While it is typed into, the field shows its text with a caret, never the placeholder.
        const bool placeholder = field->text().empty() && !field->typing();
        // A copy, so dimming the placeholder leaves the label's own colour alone.
        Color colour = label ? label->color : kFieldText;
        if (placeholder) colour.a *= kPlaceholderAlpha;
        text(field->typing() ? field->text() + "|" : field->shownText(), TextCache::Face::Regular, label ? label->fontSize : kFieldFontSize, colour,
             label ? label->alignment : TextAlignment::Left);
    }
}

void UiRenderer::addNotice(const std::string& notice, glm::vec2 screen) {
    // On a screen 960 high the band runs from 768 to 835 and the text is 27 pixels. Both edges are
    // rounded to keep them sharp.
    const float top = std::round(screen.y * kNoticeTop), bottom = std::round(screen.y * (kNoticeTop + kNoticeHeight));
    const glm::vec4 band = premultiplied(kNoticeBand);
    const Vertex tl{{0.f, top}, {0, 0}, band, 0}, tr{{screen.x, top}, {1, 0}, band, 0}, bl{{0.f, bottom}, {0, 1}, band, 0},
        br{{screen.x, bottom}, {1, 1}, band, 0};
    addTriangle(white_, tl, bl, tr);
    addTriangle(white_, tr, bl, br);
    const int px = std::max(1, int(std::lround(screen.y * kNoticeFont)));
    const TextCache::Texture* t = text_.get(notice, TextCache::Face::Bold, px, Color{1.f, 1.f, 1.f, 1.f},
                                            std::max(0, int(screen.x)), TextCache::Lines::Center);
    if (!t) return;
    const glm::vec2 tex{glm::vec2(t->size)};
    const glm::vec2 at{std::round((screen.x - tex.x) * 0.5f), std::round((top + bottom - tex.y) * 0.5f)};
    const glm::vec4 white{1.f, 1.f, 1.f, 1.f};
    const Vertex a{at, {0, 0}, white, 0}, b{{at.x + tex.x, at.y}, {1, 0}, white, 0}, c{{at.x, at.y + tex.y}, {0, 1}, white, 0},
        d{at + tex, {1, 1}, white, 0};
    addTriangle(t->id, a, c, b);
    addTriangle(t->id, b, c, d);
    ++stats_.texts;
}

// Parents are drawn before their children and earlier siblings before later ones, so what comes
// later in the tree lies on top.
void UiRenderer::drawLayer(const SceneObject& o, bool layerRoot, glm::vec2 screen) {
    if (!shown(o)) return;
    // The nested canvas is skipped with all below it; draw() gives it a turn of its own by its
    // sortOrder if it is enabled.
    if (!layerRoot && o.getComponent<Canvas>()) return;  // drawn as its own layer
    drawObject(o, screen);
    for (std::size_t i = 0; i < o.childCount(); ++i) drawLayer(*o.child(i), false, screen);
}

// The rect and the text size are in screen pixels already, so no canvas scale applies. An empty
// rect drops the text too.
void UiRenderer::addBox(const Box& box) {
    const glm::vec2 size = box.rect.size();
    if (size.x <= 0.f || size.y <= 0.f) return;
    const glm::vec4 color = premultiplied(box.color);
    const Vertex tl{box.rect.min, {0, 0}, color, 0}, tr{{box.rect.max.x, box.rect.min.y}, {1, 0}, color, 0},
        bl{{box.rect.min.x, box.rect.max.y}, {0, 1}, color, 0}, br{box.rect.max, {1, 1}, color, 0};
    // A fully transparent box adds no triangles but can still show its text.
    if (color.a > 0.f) {
        addTriangle(white_, tl, bl, tr);
        addTriangle(white_, tr, bl, br);
        ++stats_.images;
    }
    if (box.text.empty() || box.textPixels < 1.f) return;
    const Color c{box.textColor.r, box.textColor.g, box.textColor.b, box.textColor.a};
    const TextCache::Texture* t = text_.get(box.text, TextCache::Face::Bold, int(std::lround(box.textPixels)), c, int(size.x));
    if (!t) return;
    const glm::vec2 tex{glm::vec2(t->size)};
    const glm::vec2 at{std::round(box.rect.min.x + (size.x - tex.x) * 0.5f), std::round(box.rect.min.y + (size.y - tex.y) * 0.5f)};
    const glm::vec4 white = premultiplied({1.f, 1.f, 1.f, c.a});
    const Vertex a{at, {0, 0}, white, 0}, b{{at.x + tex.x, at.y}, {1, 0}, white, 0}, d{{at.x, at.y + tex.y}, {0, 1}, white, 0},
        e{at + tex, {1, 1}, white, 0};
    addTriangle(t->id, a, d, b);
    addTriangle(t->id, b, d, e);
    ++stats_.texts;
}

// Counts each kind of draw once, when it is first seen outside warmUp(). Kinds drawn while warming
// are remembered too, so they are not counted in play.
void UiRenderer::noteUse(const std::string& what) {
    if (used_.insert(what).second && !warming_) {
        ++coldUses_;
        Log::infof("interface: first use in play: ", what);
    }
}

// Draws everything gathered so far into the framebuffer bound by the caller, in the order of
// runs_. The viewport, blending, and disabled depth test and culling stay set afterwards.
void UiRenderer::submit(glm::ivec2 size) {
    if (vertices_.empty() || size.x <= 0 || size.y <= 0) return;
    const glm::vec2 screen(size);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    // The quads are built without regard to winding, so culling could drop some of them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The source is already premultiplied: it is added as it is, over the background dimmed by 1 -
    // alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.use();
    glUniform2f(shader_.uniform("uScreen"), screen.x, screen.y);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Orphan last frame's storage rather than wait for its draws.
    if (vertices_.size() > capacity_) capacity_ = std::max(vertices_.size(), capacity_ * 2);
    // The capacity counts vertices and never shrinks. From 1000, a frame of 1200 raises it to 2000
    // and one of 3000 to 3000, so a slowly growing interface does not change the buffer's size
    // each frame.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        // A texture that is neither the white one nor in pictureIds_ is taken for text, so
        // pictureTexture() and draw() have to keep that set exact.
        noteUse(r.texture == white_ ? "plain" : pictureIds_.contains(r.texture) ? "picture" : "text");
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

// The pictures the scene's Images name (inactive ones too), each once, in tree order.
std::vector<std::string> UiRenderer::scenePictures(World& world) {
    std::vector<std::string> names;
    std::set<std::string, std::less<>> seen;
    for (const auto& root : world.roots()) {
        std::vector<Image*> images;
        root->getComponentsInChildren(images, true);
        for (const Image* image : images)
            if (!image->picture.empty() && seen.insert(image->picture).second) names.push_back(image->picture);
    }
    return names;
}

// Makes no GL calls: the library is asked to make the pixels, and warmUp() or the first draw
// uploads them later.
void UiRenderer::prepare(World& world) {
    // Only those not on the GPU yet: the library let the others' pixels go.
    std::vector<std::string> names = scenePictures(world);
    std::erase_if(names, [&](const std::string& name) {
        auto it = pictures_.find(name);
        return it != pictures_.end() && it->second.serial == PictureLibrary::global().serial(name);
    });
    PictureLibrary::global().makeSoon(names);
}

// Uploads the scene's pictures and draws one triangle of each kind, so that the cost of first use
// is paid before play. It shares the lists and stats_ with draw(), so it has to run between
// frames.
void UiRenderer::warmUp(World& world) {
    warming_ = true;
    stats_ = {};
    vertices_.clear();
    runs_.clear();
    // One picture is enough for the trial draw, since pictures share the shader and state; all of
    // them are still uploaded by the loop.
    GLuint picture = 0;
    for (const std::string& name : scenePictures(world))
        if (GLuint id = pictureTexture(PictureLibrary::global().find(name)); id != white_) picture = id;
    const Vertex a{{0, 0}, {0, 0}, glm::vec4(1.f), 0}, b{{1, 0}, {1, 0}, glm::vec4(1.f), 0}, c{{0, 1}, {0, 1}, glm::vec4(1.f), 0};
    addTriangle(white_, a, b, c);
    if (picture) addTriangle(picture, a, b, c);
    if (const TextCache::Texture* t = text_.get("0", TextCache::Face::Bold, 24, Color{1.f, 1.f, 1.f, 1.f})) addTriangle(t->id, a, b, c);
    submit({1, 1});
    vertices_.clear();
    runs_.clear();
    // From here on, uploads and first uses count as cold.
    warming_ = false;
}

void UiRenderer::draw(World& world, glm::ivec2 size, const std::vector<Box>& over) {
    stats_ = {};
    vertices_.clear();
    runs_.clear();
    const glm::vec2 screen(size);
    std::vector<const Canvas*> canvases;
    for (const auto& root : world.roots()) collectCanvases(*root, canvases);
    // Lower sortOrder is drawn first and so lies underneath. The stable sort keeps tree order
    // among equals; otherwise their order could change from one frame to the next.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (const Canvas* c : canvases) drawLayer(c->object(), true, screen);
    // Boxes go over every canvas, and the notice over the boxes.
    for (const Box& box : over) addBox(box);
    if (const std::string* notice = world.notices().current()) addNotice(*notice, screen);

    submit(size);
    // After submit(), because runs_ names text textures until then. It also runs when nothing was
    // drawn, so unused text still ages.
    text_.endFrame();
    // Pictures replaced in the library, or gone from it, are let go with their textures.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // Done after submit(), so no run still waiting to be drawn names a deleted texture. A
        // replaced picture is uploaded again when an image next uses it.
        if (PictureLibrary::global().serial(it->first) != it->second.serial) {
            glDeleteTextures(1, &it->second.id);
            pictureIds_.erase(it->second.id);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ts

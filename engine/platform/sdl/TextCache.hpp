// TextCache: lines of text drawn by SDL_ttf (DejaVu Sans, regular and bold) into GL textures,
// one per text, face, pixel size, colour and wrap width, kept while they are asked for.
//
// Textures hold premultiplied alpha, rows top to bottom. A text not asked for during
// kKeepFrames frames is freed at endFrame(), and so is a font size nobody uses any more.
// Needs the window's GL context current from the first get() to destruction; main thread only.
// Without SDL_ttf or the font files, get() draws nothing (init() said why, once).
#pragma once

#include "engine/scene/Color.hpp"

#include <epoxy/gl.h>
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace ts {

class TextCache {
public:
    enum class Face { Regular = 0, Bold = 1 };
    // How the lines of a wrapped text line up with each other.
    enum class Lines { Left = 0, Center = 1, Right = 2 };
    struct Texture {
        GLuint id = 0;
        glm::ivec2 size{0};  // pixels
    };

    static constexpr std::uint64_t kKeepFrames = 180;  // 3 s at 60 frames a second
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts SDL_ttf and checks the fonts open; false with the reason (text is then not drawn).
    bool init(std::string& why);
    bool ready() const { return ready_; }

    // The texture of `text` at `pixelSize` pixels (the em), in `colour` (its alpha is left to
    // the caller), wrapped at `wrapWidth` pixels (0: only at line breaks). Null for empty text
    // or text that cannot be drawn. The pointer stays valid until the next endFrame().
    const Texture* get(const std::string& text, Face face, int pixelSize, Color colour, int wrapWidth = 0,
                       Lines lines = Lines::Center);
    // Once per frame, after drawing: frees what went unused for kKeepFrames frames.
    void endFrame();

    std::size_t size() const { return entries_.size(); }
    std::size_t fontCount() const { return fonts_.size(); }

private:
    using Key = std::tuple<std::string, int, int, std::uint32_t, int, int>;  // text, face, size, rgb, wrap, lines
    struct Entry {
        Texture texture;
        std::uint64_t lastUsed = 0;
    };
    struct Font {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    TTF_Font* font(Face face, int pixelSize);

    std::map<Key, Entry> entries_;
    std::map<std::pair<int, int>, Font> fonts_;  // face, pixel size
    std::uint64_t frame_ = 0;
    bool ready_ = false;
    bool started_ = false;
};

} // namespace ts

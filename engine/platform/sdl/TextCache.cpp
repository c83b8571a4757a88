/*
 * Turns strings into GL textures and keeps them for reuse. A request is looked up by its text and
 * look; on a miss the font is opened if need be, SDL_ttf renders the text, and the pixels are
 * premultiplied and uploaded. Texts and fonts carry the number of the frame that last asked for
 * them, and the call that ends a frame drops the stale ones and then advances that number. Until
 * init has succeeded, requests return null.
 */
#include "engine/platform/sdl/TextCache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace ts {
namespace {

constexpr int kLargestSize = 512;  // pixels; bigger asks are drawn at this size

// Clamped first, so a channel above 1 gives 255 rather than wrapping round; 0.5 becomes 127.5 and
// rounds to 128.
std::uint8_t byteOf(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

const char* fileOf(TextCache::Face face) {
    return face == TextCache::Face::Bold ? TextCache::kBoldFont : TextCache::kRegularFont;
}

} // namespace

TextCache::~TextCache() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture.id);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
    if (started_) TTF_Quit();
}

bool TextCache::init(std::string& why) {
    if (!started_) {
        if (TTF_Init() != 0) {
            why = std::string("SDL_ttf did not start: ") + TTF_GetError();
            return false;
        }
        // Set before the fonts are checked, so after a missing font the destructor still calls
        // TTF_Quit and a second init does not start SDL_ttf again.
        started_ = true;
    }
    for (Face face : {Face::Regular, Face::Bold}) {
        // Opened only to prove that the file loads; font() opens its own for each size in use.
        TTF_Font* f = TTF_OpenFont(fileOf(face), 16);
        if (!f) {
            why = std::string("no font at ") + fileOf(face) + " (the fonts-dejavu-core package): " + TTF_GetError();
            return false;
        }
        TTF_CloseFont(f);
    }
    ready_ = true;
    return true;
}

TTF_Font* TextCache::font(Face face, int pixelSize) {
    auto [it, made] = fonts_.try_emplace({int(face), pixelSize});
    // A font that fails to open stays in the map as null, so the file is not tried again until the
    // entry goes stale.
    if (made) it->second.font = TTF_OpenFont(fileOf(face), pixelSize);
    it->second.lastUsed = frame_;
    return it->second.font;
}

const TextCache::Texture* TextCache::get(const std::string& text, Face face, int pixelSize, Color colour, int wrapWidth,
                                         Lines lines) {
    if (!ready_ || text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kLargestSize);
    wrapWidth = std::max(wrapWidth, 0);
    const SDL_Color fg{byteOf(colour.r), byteOf(colour.g), byteOf(colour.b), 255};
    // Alpha stays out of the key and the glyphs are drawn opaque, so a fading label reuses one
    // texture. Orange (1, 0.5, 0) packs to 0xFF8000.
    const std::uint32_t rgb = std::uint32_t(fg.r) << 16 | std::uint32_t(fg.g) << 8 | fg.b;
    Key key{text, int(face), pixelSize, rgb, wrapWidth, int(lines)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        // Its font stays open while the text is shown: the next text of that size needs it.
        if (auto f = fonts_.find({int(face), pixelSize}); f != fonts_.end()) f->second.lastUsed = frame_;
        return it->second.texture.id ? &it->second.texture : nullptr;
    }
    // A text that cannot be drawn is remembered too, so it is not tried again every frame.
    Entry& e = entries_[std::move(key)];
    e.lastUsed = frame_;
    TTF_Font* f = font(face, pixelSize);
    if (!f) return nullptr;
    TTF_SetFontWrappedAlign(f, lines == Lines::Left ? TTF_WRAPPED_ALIGN_LEFT
                               : lines == Lines::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), fg, Uint32(wrapWidth));
    if (!drawn) return nullptr;
    // RGBA32 means the bytes R, G, B, A in memory on any machine, as the loop below and the upload
    // expect.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) return nullptr;

    // Tight rows, premultiplied, for blending with (1, 1 - source alpha).
    const int w = rgba->w, h = rgba->h;
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        std::uint8_t* out = &pixels[std::size_t(y) * std::size_t(w) * 4];
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 is 25600 / 255, about 100.4, stored
            // as 100.
            out[x * 4 + 0] = std::uint8_t((p[0] * a + 127) / 255);
            out[x * 4 + 1] = std::uint8_t((p[1] * a + 127) / 255);
            out[x * 4 + 2] = std::uint8_t((p[2] * a + 127) / 255);
            out[x * 4 + 3] = std::uint8_t(a);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);

    glGenTextures(1, &e.texture.id);
    glBindTexture(GL_TEXTURE_2D, e.texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.texture.size = {w, h};
    return &e.texture;
}

void TextCache::endFrame() {
    // Entries and fonts used this frame have lastUsed == frame_.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A text last used in frame 10 goes at the end of frame 190, since 190 - 10 = 180.
        if (frame_ - it->second.lastUsed >= kKeepFrames) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (frame_ - it->second.lastUsed >= kKeepFrames) {
            if (it->second.font) TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

} // namespace ts

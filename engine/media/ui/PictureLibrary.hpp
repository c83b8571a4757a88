// PictureLibrary: the process-wide list of pictures the user interface draws, by name.
//
// Pictures must be registered before a scene that names them is loaded or validated: an
// unknown name is a load error (Image::validate). A picture with a maker gets its pixels when
// the window first asks for them (pixels()), or from one background thread once
// makeInBackground() was called, never twice; where nothing is drawn (headless runs, the
// balance workers) none is made. Once the window holds a picture on the GPU it lets the pixels
// go (letGo): a picture with a maker is then made again if it is ever asked for (a new window,
// a lost context), so its pixels are in memory only between their making and their upload.
// Main thread only, but for the background thread.
#pragma once

#include "engine/core/MadeOnce.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct PixelImage;

struct Picture {
    std::string name;
    int width = 0;  // pixels of the source image, for drawing at native size
    int height = 0;
    // What the window draws; shared, never changed once set. Null until made, again once let
    // go, and for a picture known by name and size only (tests, headless tools): that one draws
    // as a plain rectangle.
    std::shared_ptr<const PixelImage> pixels{};
    // Pixels at each edge that keep their size when the picture is stretched (rounded panels
    // and buttons): the corners stay round, the edges stretch one way, the middle both. 0: none.
    int border = 0;
    // For a picture drawn by code: makes `pixels` (width x height) when first asked for, or in
    // the background. It must touch no main-thread state.
    std::function<PixelImage()> make{};
};

class PictureLibrary {
public:
    static PictureLibrary& global();

    PictureLibrary() = default;
    // Waits for the picture the background thread has in hand, if any.
    ~PictureLibrary();
    PictureLibrary(const PictureLibrary&) = delete;
    PictureLibrary& operator=(const PictureLibrary&) = delete;

    // Adds the picture, or replaces the one of the same name (a picture being made in the
    // background for the old one is let finish and dropped).
    void add(Picture picture);
    // Null when no picture has that name. The pointer stays valid; a replacement changes what
    // it points to.
    const Picture* find(std::string_view name) const;
    // The picture's pixels, made now (or waited for, when the background has them in hand)
    // if it has a maker and they are not made yet; null for no picture or one with neither.
    std::shared_ptr<const PixelImage> pixels(std::string_view name);
    // Starts one thread that makes, one after another, every picture added so far and not made
    // yet (nor let go after an upload). Once; where no thread starts, pictures are made on
    // first use.
    void makeInBackground();
    // Starts a thread that makes these (those not made or begun), last first, so that a caller
    // going through them first to last meets it halfway: for the pictures a frame is about to
    // draw, while other work of that frame goes on.
    void makeSoon(const std::vector<std::string>& names);
    // Ends the background thread after the picture in hand (those it did not reach are made on
    // first use). Before the process exits: the makers use the program's static tables.
    void stopBackground();
    // Drops the library's hold on the pixels of a picture it made from its maker, once they are
    // uploaded; whoever still holds them keeps them, and pixels() makes them anew. Pixels given
    // with the picture (no maker to make them again) are kept. Nothing for an unknown name.
    void letGo(std::string_view name);
    // Tells the additions apart: a new number each time the name is added (replaced), 0 for no
    // picture. What was uploaded under an older number is out of date.
    std::uint64_t serial(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    struct Entry {
        Picture picture;
        std::shared_ptr<MadeOnce<PixelImage>> making;  // for a picture with a maker
        std::uint64_t serial = 0;
        bool given = false;     // its pixels came with it
        bool uploaded = false;  // let go once: not made in the background again
    };
    // Worlds on other threads look pictures up too (registration is done before the first).
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> pictures_;
    std::future<void> background_;
    std::vector<std::future<void>> soon_;  // of makeSoon, waited for by stopBackground
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t added_ = 0;  // the last serial handed out
};

} // namespace ts

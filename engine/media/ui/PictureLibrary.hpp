// PictureLibrary: the process-wide list of pictures the user interface draws, by name.
//
// Pictures must be registered before a scene that names them is loaded or validated: an
// unknown name is a load error (Image::validate). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct PixelImage;

struct Picture {
    std::string name;
    int width = 0;  // pixels of the source image, for drawing at native size
    int height = 0;
    // What the window draws; shared, never changed once added. Null for a picture known by
    // name and size only (tests, headless tools): it then draws as a plain rectangle.
    std::shared_ptr<const PixelImage> pixels{};
    // Pixels at each edge that keep their size when the picture is stretched (rounded panels
    // and buttons): the corners stay round, the edges stretch one way, the middle both. 0: none.
    int border = 0;
};

class PictureLibrary {
public:
    static PictureLibrary& global();

    // Adds the picture, or replaces the one of the same name.
    void add(Picture picture);
    // Null when no picture has that name. The pointer stays valid; a replacement changes what
    // it points to.
    const Picture* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    std::map<std::string, Picture, std::less<>> pictures_;
};

} // namespace ts

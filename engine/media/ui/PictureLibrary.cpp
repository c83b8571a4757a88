#include "engine/media/ui/PictureLibrary.hpp"

namespace ts {

PictureLibrary& PictureLibrary::global() {
    static PictureLibrary library;
    return library;
}

void PictureLibrary::add(Picture picture) {
    std::string key = picture.name;
    pictures_.insert_or_assign(std::move(key), std::move(picture));
}

const Picture* PictureLibrary::find(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

std::vector<std::string> PictureLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(pictures_.size());
    for (const auto& [name, picture] : pictures_) out.push_back(name);
    return out;
}

} // namespace ts

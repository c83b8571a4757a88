// TextFile: reads a whole file from outside (content, scripts) with a size limit.
//
// Only a regular file is read: a device, a pipe or a folder is refused before a byte is read, so
// /dev/zero or a FIFO can neither grow memory nor hang the run. The file is checked on the open
// descriptor, not by name first, so it cannot be swapped for something else in between.
#pragma once

#include <cstddef>
#include <string>

namespace ts {

class TextFile {
public:
    // False with a reason ("... is not a regular file", "... is larger than N bytes", ...).
    static bool read(const std::string& path, std::size_t maxBytes, std::string& text, std::string& why);
};

} // namespace ts

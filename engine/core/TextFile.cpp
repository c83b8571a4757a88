/*
 * Opens the path, vets type and size on the descriptor, then reads to end of file in chunks of up
 * to 64 KiB, holding the total to the limit throughout.
 */
#include "engine/core/TextFile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ts {

bool TextFile::read(const std::string& path, std::size_t maxBytes, std::string& text, std::string& why) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot read the file " + path + ": " + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every return below, early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = path + " is not a regular file";
        return false;
    }
    // The sign is tested first, since a negative size cast to size_t would become huge.
    if (info.st_size < 0 || std::size_t(info.st_size) > maxBytes) {
        why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // The caller's text is untouched until here; a failure further down leaves it holding the part
    // read so far.
    text.clear();
    text.reserve(std::size_t(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            why = "cannot read the file " + path + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (text.size() + std::size_t(got) > maxBytes) {
            why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        text.append(buffer, std::size_t(got));
    }
    return true;
}

} // namespace ts

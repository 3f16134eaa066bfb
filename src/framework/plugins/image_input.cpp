/*
 * Reads PNG data from memory or from a file and decodes it with decode_png. Each refusal becomes a
 * CommandFailure that names where the data came from.
 */
#include "framework/plugins/image_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/plugins/plugin_args.h"

namespace ostrel::framework {

namespace {

// Larger files are not taken as icons.
constexpr std::size_t kMaxImageFile = 64u << 20;

std::string read_image_file(const std::string& path) {
    // O_NONBLOCK keeps the open itself from waiting, e.g. on a FIFO with no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw CommandFailure("cannot read the image file " + path);
    struct stat info {};
    std::string bytes;
    // Only a regular file whose stat size is within 64 MiB is read, and the whole of it goes into
    // a buffer of that size.
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 static_cast<std::uint64_t>(info.st_size) <= kMaxImageFile;
    if (whole) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (whole && done < bytes.size()) {
            const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            // A read of 0 (the file shrank) or an error ends the loop as a refusal; short reads
            // just continue.
            whole = got > 0;
            done += whole ? static_cast<std::size_t>(got) : 0;
        }
    }
    // Closed on every path, before any throw.
    close(fd);
    if (!whole)
        throw CommandFailure("the image file " + path +
                             " is not a readable regular file of at most 64 MiB");
    return bytes;
}

}  // namespace

RgbaImage image_from_png(std::string_view bytes, const std::string& what) {
    std::string refusal;
    auto image = decode_png(bytes, &refusal);
    if (!image)
        throw CommandFailure(what + " " + refusal);
    return std::move(*image);
}

RgbaImage image_from_png_file(const std::string& path) {
    return image_from_png(read_image_file(path), "the file " + path);
}

}  // namespace ostrel::framework

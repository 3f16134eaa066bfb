/*
 * Reads this process's executable path and arguments from /proc once, and starts a detached copy
 * from them.
 */
#include "framework/relaunch.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/spawn.h"

namespace ostrel::framework {

namespace {

ProcessImage read_process_image() {
    ProcessImage image;
    std::error_code error;
    // On error the path comes back empty, and start_again then refuses to start.
    image.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    // cmdline is a run of NUL-terminated arguments, so "app\0-v\0" gives {"app", "-v"}; the final
    // NUL moves start past the end without adding an empty argument.
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        image.arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return image;
}

}  // namespace

const ProcessImage& process_image() {
    // A function-local static: /proc is read on the first call only.
    static const ProcessImage image = read_process_image();
    return image;
}

bool start_again(const ProcessImage& image) {
    if (image.executable.empty())
        return false;
    // Skips the first argument, the program's own name; with no arguments at all, an empty list is
    // passed.
    const std::vector<std::string> arguments(
        image.arguments.empty() ? image.arguments.end() : image.arguments.begin() + 1,
        image.arguments.end());
    return !platform::spawn_detached(image.executable, arguments);
}

}  // namespace ostrel::framework

#include "framework/relaunch.h"

#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace ostrel::framework {

namespace {

ProcessImage read_process_image() {
    ProcessImage image;
    std::error_code error;
    image.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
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
    static const ProcessImage image = read_process_image();
    return image;
}

bool start_again(const ProcessImage& image) {
    if (image.executable.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(image.executable.c_str()));
    for (std::size_t i = 1; i < image.arguments.size(); ++i)
        argv.push_back(const_cast<char*>(image.arguments[i].c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, image.executable.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace ostrel::framework

#pragma once

#include <string>
#include <vector>

namespace ostrel::framework {

// How this process was started: the executable (from /proc/self/exe) and its arguments.
struct ProcessImage {
    std::string executable;
    std::vector<std::string> arguments;  // the program's own name first
};

// Read once, early, before the executable could be replaced on disk.
const ProcessImage& process_image();

// Starts `image` again (same arguments, inherited environment); false when it cannot start.
bool start_again(const ProcessImage& image);

}  // namespace ostrel::framework

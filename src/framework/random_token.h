#pragma once

#include <string>

namespace ostrel::framework {

// 32 hexadecimal digits from the system's random source (the bridge key, session ids).
std::string random_token();

}  // namespace ostrel::framework

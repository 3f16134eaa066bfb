#pragma once

#include <string>
#include <string_view>

namespace ostrel::framework {

// The content-security-policy source expression of a script's SHA-256 digest:
// "'sha256-<base64 of the 32 bytes>'".
std::string sha256_source(std::string_view bytes);

}  // namespace ostrel::framework

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::framework {

// Data ids of the message a second start sends to the running instance.
inline constexpr std::uint32_t kHandOverDataId = 1543;
// The older form: data up to its first NUL byte, pieces separated by "|".
inline constexpr std::uint32_t kPipeHandOverDataId = 1542;

// What a second start was started with.
struct SecondStart {
    std::string folder;
    std::vector<std::string> arguments;  // the program's own path first
};

// The working folder, then for each argument a NUL byte and the argument; every text as
// UTF-8, invalid sequences replaced; no NUL at the end.
std::string encode_hand_over(const SecondStart& start);

// Reads hand-over data of either id; absent for any other id.
std::optional<SecondStart> decode_hand_over(std::uint32_t data_id, std::string_view data);

}  // namespace ostrel::framework

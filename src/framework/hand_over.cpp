/*
 * Builds and reads the data a second start sends to the running instance: texts joined by NUL
 * bytes, each made valid UTF-8, with the older "|"-separated form still read.
 */
#include "framework/hand_over.h"

#include "input/utf8.h"

namespace ostrel::framework {

namespace {

// Splits before decoding, so a NUL never reaches the UTF-8 check.
std::vector<std::string> split_valid(std::string_view data, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t end = data.find(separator);
        pieces.push_back(input::decode_lossy(data.substr(0, end)));
        if (end == std::string_view::npos) {
            return pieces;
        }
        data.remove_prefix(end + 1);
    }
}

// The pieces are never empty, since split_valid pushes a piece before it can return.
// "dir\0app\0-x" gives folder "dir" and arguments "app" and "-x".
SecondStart from_pieces(std::vector<std::string> pieces) {
    SecondStart start;
    start.folder = std::move(pieces.front());
    start.arguments.assign(std::make_move_iterator(pieces.begin() + 1),
                           std::make_move_iterator(pieces.end()));
    return start;
}

}  // namespace

std::string encode_hand_over(const SecondStart& start) {
    std::string data = input::decode_lossy(start.folder);
    for (const std::string& argument : start.arguments) {
        data.push_back('\0');
        data += input::decode_lossy(argument);
    }
    return data;
}

std::optional<SecondStart> decode_hand_over(std::uint32_t data_id, std::string_view data) {
    if (data_id == kHandOverDataId) {
        return from_pieces(split_valid(data, '\0'));
    }
    if (data_id == kPipeHandOverDataId) {
        // In the older form, "dir|app|-x\0rest" is cut at the NUL and gives the same start; an
        // argument holding '|' is split there.
        return from_pieces(split_valid(data.substr(0, data.find('\0')), '|'));
    }
    return std::nullopt;
}

}  // namespace ostrel::framework

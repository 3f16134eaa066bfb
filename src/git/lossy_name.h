#pragma once

#include <string>

namespace ostrel::git {

// Whether `relative`, a name as the program lists it, may stand for a file inside `root`
// whose name is not UTF-8. Listed names are read lossily (such bytes become U+FFFD), so a
// name holding U+FFFD reaches no file, or another file whose name really holds it, when
// a folder along the way holds a name that is not UTF-8 and reads as the same.
bool may_stand_for_a_name_not_utf8(const std::string& root, const std::string& relative);

}  // namespace ostrel::git

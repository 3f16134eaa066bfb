/*
 * Fills 16 bytes from getrandom and writes each one as two lowercase hex digits, high nibble
 * first.
 */
#include "framework/random_token.h"

#include <sys/random.h>

#include <cerrno>

#include "framework/fatal.h"

namespace ostrel::framework {

std::string random_token() {
    unsigned char bytes[16] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // A read may return fewer bytes than asked or be interrupted, so the loop continues until
        // all 16 are filled; any error other than EINTR ends the program.
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            fatal("no random source for the command bridge's key");
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes)
        token += {kHex[b >> 4], kHex[b & 15]};
    return token;
}

}  // namespace ostrel::framework

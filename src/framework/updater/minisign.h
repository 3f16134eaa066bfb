#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/updater/outcome.h"

namespace ostrel::framework::updater {

using KeyId = std::array<std::uint8_t, 8>;

// A minisign public key (Ed25519).
struct PublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

// A minisign signature: over the file itself (legacy) or over its BLAKE2b-512 hash
// (prehashed), plus the trusted comment and the global signature that binds the comment.
struct Signature {
    bool prehashed = false;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// Both read the Base64 encoding of the whole file that minisign writes (the form the
// manifest and the release description carry).
Outcome<PublicKey> read_public_key(std::string_view base64_file);
Outcome<Signature> read_signature(std::string_view base64_file);

// Checks the regular file open at `fd` (the whole of it, mapped rather than copied into
// memory) against the signature and the key: key id, the signature over the content and
// the global signature over the trusted comment. Absent when all hold, else why not.
Failure verify_file(const PublicKey& key, const Signature& signature, int fd);

// As minisign prints it: the eight bytes as one hex number, last byte first, no leading zeros.
std::string key_id_text(const KeyId& id);

}  // namespace ostrel::framework::updater

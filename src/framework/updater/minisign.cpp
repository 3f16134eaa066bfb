/*
 * Reads minisign public keys and signatures, each given as the Base64 of a whole minisign text
 * file, and checks a downloaded package against them with libsodium. read_public_key and
 * read_signature decode the outer Base64, split the text into lines and decode the key or
 * signature line inside it. verify_file then requires matching key ids, maps the package, verifies
 * the Ed25519 signature over the content or its BLAKE2b-512 hash, and then the global signature
 * over that signature and the trusted comment. Only when both hold does it return no failure.
 */
#include "framework/updater/minisign.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <sodium.h>

namespace ostrel::framework::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // Base64 yields at most 3 bytes per 4 characters; the extra 3 cover a partial group, so 10
    // characters get 10 / 4 * 3 + 3 = 9 bytes. Spaces, tabs and line breaks are skipped.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Dropping a trailing '\r' makes CRLF files read the same; text ending in '\n' gives no
        // empty last line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// The decoded text of a Base64-wrapped minisign file, split into lines.
std::optional<std::vector<std::string>> file_lines(std::string_view base64_file) {
    auto bytes = base64_decode(base64_file);
    if (!bytes)
        return std::nullopt;
    // The lines are copied to strings because they point into text, which is freed on return.
    const std::string text(bytes->begin(), bytes->end());
    std::vector<std::string> out;
    for (std::string_view line : lines_of(text))
        out.emplace_back(line);
    return out;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& to, const std::uint8_t* from) {
    std::memcpy(to.data(), from, N);
}

bool ensure_sodium() {
    // sodium_init returns 1 when already initialised, so any non-negative value is success and
    // calling it before each check is cheap.
    return sodium_init() >= 0;
}

using Bytes = std::span<const std::uint8_t>;
using Digest = std::array<std::uint8_t, crypto_generichash_BYTES_MAX>;

// A whole file mapped read-only: a legacy signature covers the content itself, and a
// package may be as large as the download cap, so it is read in place, never copied.
class MappedFile {
  public:
    explicit MappedFile(int fd) {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            error_ = std::strerror(errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            error_ = "it is not a regular file";
            return;
        }
        size_ = static_cast<std::size_t>(info.st_size);
        // An empty file gives an empty span and no error; the signature check then decides.
        if (size_ == 0)
            return;  // mmap refuses an empty length
        map_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map_ == MAP_FAILED) {
            error_ = std::strerror(errno);
            map_ = nullptr;
            return;
        }
        // A hint for the one front-to-back pass of the hash or signature check.
        madvise(map_, size_, MADV_SEQUENTIAL);
    }
    ~MappedFile() {
        if (map_)
            munmap(map_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const Failure& error() const { return error_; }
    Bytes bytes() const {
        return map_ ? Bytes(static_cast<const std::uint8_t*>(map_), size_) : Bytes();
    }

  private:
    void* map_ = nullptr;
    std::size_t size_ = 0;
    Failure error_;
};

// What a prehashed signature signs: the BLAKE2b-512 hash of the content.
Digest content_hash(Bytes content) {
    Digest digest;
    crypto_generichash(digest.data(), digest.size(), content.data(), content.size(), nullptr, 0);
    return digest;
}

bool signs(const std::array<std::uint8_t, 64>& signature, Bytes message, const PublicKey& key) {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       key.key.data()) == 0;
}

}  // namespace

std::string key_id_text(const KeyId& id) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Bytes are read from the last, so the id prints as a little-endian number: {0x01, 0, 0, 0, 0,
    // 0, 0, 0x2A} gives "2A00000000000001".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        out += digits[*it >> 4];
        out += digits[*it & 15];
    }
    // minisign prints the id as a number, without leading zeros.
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

Outcome<PublicKey> read_public_key(std::string_view base64_file) {
    const auto bad = Outcome<PublicKey>::failure("the update key is not a minisign public key");
    auto lines = file_lines(base64_file);
    if (!lines || lines->size() < 2 || !(*lines)[0].starts_with(kUntrusted))
        return bad;
    auto key = base64_decode((*lines)[1]);
    // The key line holds the algorithm bytes "Ed", the key id from byte 2 and the Ed25519 key from
    // byte 10; any other size or algorithm is refused.
    if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd')
        return bad;
    PublicKey out;
    copy_into(out.key_id, key->data() + 2);
    copy_into(out.key, key->data() + 10);
    return out;
}

Outcome<Signature> read_signature(std::string_view base64_file) {
    const auto bad = Outcome<Signature>::failure("the package's signature is not readable");
    auto lines = file_lines(base64_file);
    if (!lines || lines->size() < 4 || !(*lines)[0].starts_with(kUntrusted) ||
        !(*lines)[2].starts_with(kTrusted))
        return bad;
    auto sig = base64_decode((*lines)[1]);
    auto global = base64_decode((*lines)[3]);
    // The signature line holds two algorithm bytes, the key id from byte 2 and the signature from
    // byte 10; the global signature line is the 64-byte signature alone.
    if (!sig || sig->size() != 74 || !global || global->size() != 64 || (*sig)[0] != 'E')
        return bad;
    Signature out;
    // "ED" marks a signature over the content's hash, "Ed" one over the content itself; any other
    // second byte is refused.
    if ((*sig)[1] == 'D')
        out.prehashed = true;
    else if ((*sig)[1] != 'd')
        return bad;
    copy_into(out.key_id, sig->data() + 2);
    copy_into(out.signature, sig->data() + 10);
    // Kept without its "trusted comment: " prefix, since the global signature covers only the text
    // after it.
    out.trusted_comment = (*lines)[2].substr(kTrusted.size());
    copy_into(out.global_signature, global->data());
    return out;
}

Failure verify_file(const PublicKey& key, const Signature& signature, int fd) {
    if (!ensure_sodium())
        return "the signature library cannot start";
    if (key.key_id != signature.key_id)
        return "the package is signed with another key (" + key_id_text(signature.key_id) +
               ", expected " + key_id_text(key.key_id) + ")";
    const MappedFile content(fd);
    if (content.error())
        return "cannot read the downloaded package: " + *content.error();
    // The hash is computed only for a prehashed signature; otherwise the mapped content itself is
    // the signed message.
    const Digest digest = signature.prehashed ? content_hash(content.bytes()) : Digest{};
    const Bytes message =
        signature.prehashed ? Bytes(digest.data(), digest.size()) : content.bytes();
    if (!signs(signature.signature, message, key))
        return "the package does not match its signature";
    // The global signature covers the 64 signature bytes followed by the trusted comment, so
    // neither can be swapped without failing it.
    std::vector<std::uint8_t> comment(signature.signature.begin(), signature.signature.end());
    comment.insert(comment.end(), signature.trusted_comment.begin(),
                   signature.trusted_comment.end());
    if (!signs(signature.global_signature, Bytes(comment.data(), comment.size()), key))
        return "the signature's trusted comment has been altered";
    return std::nullopt;
}

}  // namespace ostrel::framework::updater

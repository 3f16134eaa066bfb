#include "framework/updater/minisign.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

namespace ostrel::framework::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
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
    return sodium_init() >= 0;
}

// Reads the whole file (legacy signatures sign the content itself) or hashes it.
std::optional<std::vector<std::uint8_t>> signed_message(int fd, bool prehashed,
                                                        std::string& error) {
    if (lseek(fd, 0, SEEK_SET) < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<std::uint8_t> whole;
    std::vector<std::uint8_t> buffer(1 << 16);
    while (true) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (prehashed)
            crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(n));
        else
            whole.insert(whole.end(), buffer.begin(), buffer.begin() + n);
    }
    if (!prehashed)
        return whole;
    std::vector<std::uint8_t> digest(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

}  // namespace

std::string key_id_text(const KeyId& id) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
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
    if (!sig || sig->size() != 74 || !global || global->size() != 64 || (*sig)[0] != 'E')
        return bad;
    Signature out;
    if ((*sig)[1] == 'D')
        out.prehashed = true;
    else if ((*sig)[1] != 'd')
        return bad;
    copy_into(out.key_id, sig->data() + 2);
    copy_into(out.signature, sig->data() + 10);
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
    std::string error;
    auto message = signed_message(fd, signature.prehashed, error);
    if (!message)
        return "cannot read the downloaded package: " + error;
    if (crypto_sign_verify_detached(signature.signature.data(), message->data(), message->size(),
                                    key.key.data()) != 0)
        return "the package does not match its signature";
    std::vector<std::uint8_t> comment(signature.signature.begin(), signature.signature.end());
    comment.insert(comment.end(), signature.trusted_comment.begin(),
                   signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), comment.data(),
                                    comment.size(), key.key.data()) != 0)
        return "the signature's trusted comment has been altered";
    return std::nullopt;
}

}  // namespace ostrel::framework::updater

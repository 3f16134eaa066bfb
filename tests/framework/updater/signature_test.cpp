/*
 * Tests reading minisign public keys and signatures and verifying files against them, all made by
 * the real minisign tool through signing_kit. check chains read_public_key, read_signature and
 * verify_file, returning the first Failure it meets. The helpers build altered signature files and
 * forged keys for a table of refusals. The fixture makes two key pairs and a small tar package in
 * a fresh temporary directory for each test. The last test forks and caps the child's data
 * segment, so that a large legacy-signed file must be verified without being held in memory.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "framework/updater/minisign.h"
#include "signing_kit.h"

using namespace ostrel::framework::updater;
using namespace ostrel::testing;

namespace {

// Verifies `file` against a signature (as Base64 of its file) with a key (the same form).
Failure check(const std::string& public_base64, const std::string& signature_base64,
              const std::filesystem::path& file) {
    // Each step returns its error at once, so a case fails on the first part that cannot be read.
    auto key = read_public_key(public_base64);
    if (!key)
        return key.error();
    auto signature = read_signature(signature_base64);
    if (!signature)
        return signature.error();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    Failure result = verify_file(*key, *signature, fd);
    close(fd);
    return result;
}

// Replaces line `index` of the signature file (0-based) by `line`.
std::string with_line(const std::string& signature_base64, std::size_t index,
                      const std::string& line) {
    // Lines are found by counting '\n': for index 2, start moves past two newlines to the start of
    // the third line. replace swaps that line's text and keeps its newline. The text is decoded
    // and re-encoded because callers carry the file as Base64.
    std::string text = unbase64(signature_base64);
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = text.find('\n', start) + 1;
    text.replace(start, text.find('\n', start) - start, line);
    return base64_of(text);
}

// A public key carrying the key id of `id_of` but the key of `key_of`.
std::string forged_key(const MinisignKey& id_of, const MinisignKey& key_of) {
    // Takes the second line of a public-key file, the one after the comment, and decodes it to raw
    // bytes.
    auto key_line = [](const MinisignKey& k) {
        const std::string text = read_file(k.public_file);
        const std::size_t start = text.find('\n') + 1;
        return unbase64(text.substr(start, text.find('\n', start) - start));
    };
    // In minisign's public-key layout, a 2-byte algorithm and an 8-byte key id precede the key, so
    // the first 10 bytes carry id_of's id and the rest carry key_of's key.
    const std::string forged = key_line(id_of).substr(0, 10) + key_line(key_of).substr(10);
    // Wraps the forged line as a whole key file, comment line first, then encodes the file to
    // Base64, the form check reads.
    return base64_of("untrusted comment: forged\n" + base64_of(forged) + "\n");
}

// The private writable memory the process has mapped (its heap among it), in bytes.
rlim_t data_in_use() {
    // VmData is given in kB, hence the factor 1024. A status file without that line gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmData:"))
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Members are built in declaration order, so dir exists before the keys and the package are
// written into it.
class SignatureTest : public ::testing::Test {
  protected:
    TempDir dir;
    MinisignKey key = make_minisign_key(dir, "maker");
    MinisignKey other = make_minisign_key(dir, "other");
    std::filesystem::path package = make_package(dir, "p.tar.gz", {{"ostrel", "new program"}});
};

}  // namespace

TEST_F(SignatureTest, AcceptsPrehashedAndLegacySignaturesOfTheKey) {
    for (bool legacy : {false, true}) {
        // legacy signs with -l, over the content itself, which read_signature must report as not
        // prehashed.
        const std::string signature = minisign_sign(key, package, legacy);
        EXPECT_EQ(read_signature(signature)->prehashed, !legacy);
        EXPECT_EQ(check(key.public_base64(), signature, package), std::nullopt) << legacy;
    }
}

TEST_F(SignatureTest, RefusesWhatTheKeyDidNotSign) {
    const std::string good = minisign_sign(key, package);
    const std::filesystem::path tampered = dir.path() / "tampered.tar.gz";
    std::string bytes = read_file(package);
    // Flipping the low bit of the middle byte changes the content by one bit and keeps its size.
    bytes[bytes.size() / 2] ^= 1;
    write_file(tampered, bytes);
    // Signs the untouched package the legacy way, so "tampered legacy" exercises the path that
    // does not prehash.
    const std::string legacy = minisign_sign(key, package, true);

    struct Case {
        const char* name;
        std::string public_key;
        std::string signature;
        std::filesystem::path file;
        std::string error_part;
    };
    const Case cases[] = {
        {"wrong key", other.public_base64(), good, package, "signed with another key"},
        {"tampered package", key.public_base64(), good, tampered, "does not match its signature"},
        {"tampered legacy", key.public_base64(), legacy, tampered, "does not match its signature"},
        {"tampered trusted comment", key.public_base64(),
         with_line(good, 2, "trusted comment: version 9.9.9"), package,
         "trusted comment has been altered"},
        {"same key id, other key", forged_key(key, other), good, package,
         "does not match its signature"},
        {"unreadable key", with_line(key.public_base64(), 1, "RWQ="), good, package,
         "not a minisign public key"},
        {"signature swapped for another key's", key.public_base64(), minisign_sign(other, package),
         package, "signed with another key"},
        {"not a signature", key.public_base64(), base64_of("hello"), package, "not readable"},
        {"not Base64", key.public_base64(), "%%%", package, "not readable"},
    };
    for (const Case& c : cases) {
        Failure failure = check(c.public_key, c.signature, c.file);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->find(c.error_part), std::string::npos) << c.name << ": " << *failure;
    }
}

TEST_F(SignatureTest, KeyIdReadsAsMinisignPrintsIt) {
    // minisign names the key id in the public file's comment.
    const std::string file = read_file(key.public_file);
    auto parsed = read_public_key(key.public_base64());
    ASSERT_TRUE(parsed);
    // The id printed by key_id_text must appear in the comment minisign wrote into the public
    // file.
    EXPECT_NE(file.find(key_id_text(parsed->key_id)), std::string::npos) << file;
    // A random key starts with a zero digit one time in sixteen; minisign drops it.
    EXPECT_EQ(key_id_text({0x81, 0xB9, 0x88, 0x45, 0x91, 0x04, 0x4A, 0x0D}), "D4A04914588B981");
    // An all-zero id prints as "0", not as an empty string.
    EXPECT_EQ(key_id_text({}), "0");
}

TEST_F(SignatureTest, ChecksALegacySignatureWithoutCopyingThePackage) {
    // A sparse package of 64 MiB against 16 MiB more room for the heap: read in place, it
    // fits; copied into memory, it does not.
    const std::filesystem::path big = dir.path() / "big.tar.gz";
    // Resizing an empty file gives 64 MiB of zeros without writing them, which keeps the file
    // sparse.
    write_file(big, "");
    std::filesystem::resize_file(big, std::uintmax_t(64) << 20);
    const auto public_key = read_public_key(key.public_base64());
    const auto signature = read_signature(minisign_sign(key, big, true));
    ASSERT_TRUE(public_key && signature && !signature->prehashed);
    const int fd = open(big.c_str(), O_RDONLY | O_CLOEXEC);
    // The memory limit is set only in the child, so the test process keeps its own limits.
    const pid_t child = fork();
    if (child == 0) {
        // Current data use plus 16 MiB: reading the 64 MiB file in place fits, while a copy of it
        // would not.
        const rlim_t room = data_in_use() + (rlim_t(16) << 20);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_DATA, &limit);
        // Exit codes: 0 verified, 1 refused, 2 threw, for example when an allocation fails under
        // the limit. _exit leaves the child without running the test framework's exit handlers.
        int code = 2;
        try {
            code = verify_file(*public_key, *signature, fd) ? 1 : 0;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fd);
    // Only a normal exit with code 0 passes; any other status is printed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "verification failed or ran out of memory: status " << status;
}

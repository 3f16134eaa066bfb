/*
 * Helpers for the updater tests that run the real minisign and tar through sh, in a temporary
 * directory, and move bytes to and from Base64 with GLib. Keys, signatures and packages are
 * written as files and then read back, so tests get them in the Base64 form the updater receives.
 */
#include "signing_kit.h"

#include <fstream>
#include <sstream>

#include <glib.h>

namespace ostrel::testing {

namespace {

// Single quotes keep paths with spaces as one shell word.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
    // Binary mode returns signatures and gzip data byte for byte; a file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string base64_of(const std::string& bytes) {
    // g_base64_encode returns a newly allocated string, copied here and then released with g_free.
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out = text;
    g_free(text);
    return out;
}

std::string unbase64(const std::string& text) {
    gsize length = 0;
    // The decoded length is given separately, so bytes after an embedded zero are kept.
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    std::string out(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return out;
}

std::string MinisignKey::public_base64() const {
    return base64_of(read_file(public_file));
}

MinisignKey make_minisign_key(const TempDir& dir, const std::string& name) {
    MinisignKey key{dir.path() / (name + ".pub"), dir.path() / (name + ".key")};
    // -W makes a key pair without a password, so signing later needs no input.
    sh("minisign -G -W -p " + quoted(key.public_file) + " -s " + quoted(key.secret_file) +
       " >/dev/null");
    return key;
}

std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file, bool legacy,
                          const std::string& trusted_comment) {
    const std::filesystem::path signature = file.string() + ".minisig";
    // -l makes a legacy signature over the content and -t sets the trusted comment, which is
    // placed inside single quotes.
    sh(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s " + quoted(key.secret_file) +
       " -t '" + trusted_comment + "' -x " + quoted(signature) + " -m " + quoted(file) +
       " >/dev/null");
    return base64_of(read_file(signature));
}

std::string native_program(const std::string& tail) {
    // /bin/true is read once per process; each call appends its own tail to that copy.
    static const std::string program = read_file("/bin/true");
    return program + tail;
}

std::filesystem::path make_package(const TempDir& dir, const std::string& package_name,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
    // Files are staged in "<package>.d" and archived with -C, so the archive holds bare names.
    const std::filesystem::path staging = dir.path() / (package_name + ".d");
    std::string names;
    for (const auto& [name, content] : files) {
        write_file(staging / name, content);
        names += " '" + name + "'";
    }
    const std::filesystem::path package = dir.path() / package_name;
    sh("tar -czf " + quoted(package) + " -C " + quoted(staging) + names);
    return package;
}

}  // namespace ostrel::testing

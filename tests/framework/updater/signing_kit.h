#pragma once

#include <filesystem>
#include <string>

#include "support/test_env.h"

namespace ostrel::testing {

// A throw-away minisign key pair made by the real minisign tool (no password).
struct MinisignKey {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;
    // Base64 of the public-key file: the form the manifest carries.
    std::string public_base64() const;
};

MinisignKey make_minisign_key(const TempDir& dir, const std::string& name);

// Signs `file` with minisign and gives the Base64 of the signature file (the form a
// release description carries); `legacy` signs the content itself instead of its hash.
std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file,
                          bool legacy = false, const std::string& trusted_comment = "ostrel 0.8.0");

std::string base64_of(const std::string& bytes);
std::string unbase64(const std::string& text);
std::string read_file(const std::filesystem::path& path);

// A small real program of this machine followed by `tail`: what a package must hold to be
// installed.
std::string native_program(const std::string& tail = {});

// A gzip'ed tar holding the given files (name -> content), made by the real tar.
std::filesystem::path make_package(const TempDir& dir, const std::string& package_name,
                                   const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace ostrel::testing

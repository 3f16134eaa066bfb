/*
 * Hashes the bytes with GLib's SHA-256 and wraps the base64 of the raw 32-byte digest in a quoted
 * CSP source expression.
 */
#include "framework/script_digest.h"

#include <glib.h>

namespace ostrel::framework {

std::string sha256_source(std::string_view bytes) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    // The base64 string belongs to the caller and is freed once copied into `out`.
    gchar* base64 = g_base64_encode(digest, length);
    std::string out = std::string("'sha256-") + base64 + "'";
    g_free(base64);
    return out;
}

}  // namespace ostrel::framework

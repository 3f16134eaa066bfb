/*
 * Pulls the packaged executable out of a gzip-compressed tar update package with libarchive and
 * writes it to a second descriptor. extract_executable rewinds the package and walks entry headers
 * until one matches by name (after stripping "./" prefixes) and is a regular file. claimed_size
 * then bounds that entry's size by kMaxPackageBytes, write_entry_data places each data block at
 * its own offset with pwrite, and match_entry_size extends the output to the claimed size. Only
 * the first matching entry is written and later entries are never read. ArchiveReader frees the
 * libarchive handle on every return path.
 */
#include "framework/updater/package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <archive.h>
#include <archive_entry.h>

namespace ostrel::framework::updater {

namespace {

// Owns the libarchive handle so each early return in extract_executable frees it.
struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
};

bool is_the_executable(archive_entry* entry) {
    // A null pathname becomes empty text, which never matches.
    std::string_view name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    // "./ostrel" and "././ostrel" both reduce to the bare name, but a name under a directory such
    // as "bin/ostrel" does not match.
    while (name.starts_with("./"))
        name.remove_prefix(2);
    return name == kPackagedExecutable && archive_entry_filetype(entry) == AE_IFREG;
}

Failure archive_failure(archive* handle) {
    const char* text = archive_error_string(handle);
    return std::string("the update package is damaged: ") + (text ? text : "unreadable");
}

std::string damaged_size(la_int64_t claimed, la_int64_t written) {
    return std::string("the update package is damaged: its ") + kPackagedExecutable +
           " should hold " + std::to_string(claimed) + " bytes, but " + std::to_string(written) +
           " were written";
}

// The size the entry claims, refused above what a download may bring: a sparse entry's
// data skips its holes, so a small package could otherwise write a file of any size.
Outcome<la_int64_t> claimed_size(archive_entry* entry) {
    // With no size recorded the bound itself is used for the block checks, and match_entry_size
    // later leaves the file as written.
    if (!archive_entry_size_is_set(entry))
        return la_int64_t(kMaxPackageBytes);
    const la_int64_t size = archive_entry_size(entry);
    // Negative sizes are refused too; the bound is 1 << 30, i.e. 1073741824 bytes.
    if (size < 0 || std::uint64_t(size) > kMaxPackageBytes)
        return Outcome<la_int64_t>::failure(
            std::string("the update package's ") + kPackagedExecutable + " claims " +
            std::to_string(size) + " bytes, more than the " + std::to_string(kMaxPackageBytes) +
            " a program may hold; nothing was installed");
    return size;
}

Failure write_at(int out_fd, const char* data, std::size_t length, la_int64_t offset) {
    while (length > 0) {
        // Writes at explicit offsets so sparse blocks land where they belong, independent of
        // out_fd's file position.
        const ssize_t done = pwrite(out_fd, data, length, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return std::string("cannot write the new program: ") + std::strerror(errno);
        data += done;
        length -= std::size_t(done);
        offset += done;
    }
    return std::nullopt;
}

// Each data block at its offset; one that would reach past `size` is refused unwritten.
Failure write_entry_data(archive* handle, la_int64_t size, int out_fd) {
    while (true) {
        const void* block = nullptr;
        std::size_t length = 0;
        la_int64_t offset = 0;
        // libarchive hands sparse entries over as blocks with offsets; skipped holes stay
        // unwritten and read back as zeros.
        const int status = archive_read_data_block(handle, &block, &length, &offset);
        if (status == ARCHIVE_EOF)
            return std::nullopt;
        if (status != ARCHIVE_OK)
            return archive_failure(handle);
        // Bounds the block without adding offset and length first: with size 100, offset 90 and
        // length 20, 20 > 10 refuses it and the message reports 110 bytes.
        if (offset < 0 || offset > size || la_int64_t(length) > size - offset)
            return damaged_size(size, offset + la_int64_t(length));
        if (auto failure = write_at(out_fd, static_cast<const char*>(block), length, offset))
            return failure;
    }
}

// A trailing hole leaves the file short of the entry's size: it is extended with zeros.
Failure match_entry_size(archive_entry* entry, la_int64_t size, int out_fd) {
    struct stat written;
    if (fstat(out_fd, &written) != 0)
        return std::string("cannot read back the new program: ") + std::strerror(errno);
    if (!archive_entry_size_is_set(entry))
        return std::nullopt;
    if (written.st_size < size && ftruncate(out_fd, size) != 0)
        return std::string("cannot write the new program: ") + std::strerror(errno);
    // Stats again to confirm the final size equals the claimed one exactly; a file longer or
    // shorter than claimed is reported as damage.
    if (fstat(out_fd, &written) != 0 || written.st_size != size)
        return damaged_size(size, written.st_size);
    return std::nullopt;
}

}  // namespace

Failure extract_executable(int package_fd, int out_fd) {
    // libarchive reads from the descriptor's current position, so it is reset to the start first.
    if (lseek(package_fd, 0, SEEK_SET) < 0)
        return std::string("cannot read the update package: ") + std::strerror(errno);
    ArchiveReader reader;
    archive_read_support_filter_gzip(reader.handle);
    archive_read_support_format_tar(reader.handle);
    // 1 << 16 is the size of each read libarchive makes from the package, 64 KiB.
    if (archive_read_open_fd(reader.handle, package_fd, 1 << 16) != ARCHIVE_OK)
        return archive_failure(reader.handle);
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.handle, &entry);
        // Reaching the end without a match means the package lacks the executable.
        if (status == ARCHIVE_EOF)
            return std::string("the update package holds no ") + kPackagedExecutable;
        if (status != ARCHIVE_OK)
            return archive_failure(reader.handle);
        if (!is_the_executable(entry))
            continue;
        const auto size = claimed_size(entry);
        if (!size)
            return size.error();
        if (auto failure = write_entry_data(reader.handle, *size, out_fd))
            return failure;
        // Returns after the first matching entry; any further entries are left unread.
        return match_entry_size(entry, *size, out_fd);
    }
}

}  // namespace ostrel::framework::updater

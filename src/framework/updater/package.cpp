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

struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
};

bool is_the_executable(archive_entry* entry) {
    std::string_view name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    while (name.starts_with("./"))
        name.remove_prefix(2);
    return name == kPackagedExecutable && archive_entry_filetype(entry) == AE_IFREG;
}

Failure archive_failure(archive* handle) {
    const char* text = archive_error_string(handle);
    return std::string("the update package is damaged: ") + (text ? text : "unreadable");
}

// The data of a sparse entry skips its holes, so a trailing hole leaves the file short of
// the entry's size: it is extended with zeros. Any other difference is a damaged package.
Failure match_entry_size(archive_entry* entry, int out_fd) {
    struct stat written;
    if (fstat(out_fd, &written) != 0)
        return std::string("cannot read back the new program: ") + std::strerror(errno);
    if (!archive_entry_size_is_set(entry))
        return std::nullopt;
    const la_int64_t size = archive_entry_size(entry);
    if (written.st_size < size && ftruncate(out_fd, size) != 0)
        return std::string("cannot write the new program: ") + std::strerror(errno);
    if (fstat(out_fd, &written) != 0 || written.st_size != size)
        return std::string("the update package is damaged: its ") + kPackagedExecutable +
               " should hold " + std::to_string(size) + " bytes, but " +
               std::to_string(written.st_size) + " were written";
    return std::nullopt;
}

}  // namespace

Failure extract_executable(int package_fd, int out_fd) {
    if (lseek(package_fd, 0, SEEK_SET) < 0)
        return std::string("cannot read the update package: ") + std::strerror(errno);
    ArchiveReader reader;
    archive_read_support_filter_gzip(reader.handle);
    archive_read_support_format_tar(reader.handle);
    if (archive_read_open_fd(reader.handle, package_fd, 1 << 16) != ARCHIVE_OK)
        return archive_failure(reader.handle);
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF)
            return std::string("the update package holds no ") + kPackagedExecutable;
        if (status != ARCHIVE_OK)
            return archive_failure(reader.handle);
        if (!is_the_executable(entry))
            continue;
        if (archive_read_data_into_fd(reader.handle, out_fd) != ARCHIVE_OK)
            return archive_failure(reader.handle);
        return match_entry_size(entry, out_fd);
    }
}

}  // namespace ostrel::framework::updater

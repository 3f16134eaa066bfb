#include "framework/updater/package.h"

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
        return std::nullopt;
    }
}

}  // namespace ostrel::framework::updater

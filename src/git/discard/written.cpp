/*
 * Decides, after a restore, whether each path holds what git wrote for the current commit, without
 * making git hash the files again. read runs git twice up front: once for the paths whose index
 * entry differs from HEAD, and once for the index's debug listing, which parse turns into a record
 * per path of mode, times, inode and size. holds_commit and wrote then check the file on disk,
 * reached through top_, against that record by stat alone. Only when the stat check fails do they
 * compare it against the commit's filtered content from git.
 */
#include "git/discard/written.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "git/fields.h"
#include "git/runner.h"

namespace ostrel::git {

// The stage-0 entries of `git ls-files -s --debug -z`: "<mode> <hash> <stage>\t<name>\0" and
// then five lines of what was recorded of the file ("  ctime: s:ns", "  mtime: s:ns",
// "  dev: d\tino: i", "  uid: u\tgid: g", "  size: n\tflags: f").
std::map<std::string, WrittenFiles::Recorded> WrittenFiles::parse(const std::string& listing) {
    // Each entry is a NUL-ended head followed by five newline-ended record lines. A listing cut
    // inside a head or inside those lines ends the parse, keeping the entries already read.
    std::map<std::string, Recorded> out;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\0', at);
        if (end == std::string::npos)
            break;
        const std::string head = listing.substr(at, end - at);
        std::size_t next = end + 1;
        std::string lines;
        // The record lines are gathered into one string so a single sscanf reads them all. At the
        // listing's end fewer than five may be gathered, and the record sscanf below then fails
        // for that entry.
        for (int i = 0; i < 5 && next < listing.size(); ++i) {
            const std::size_t line_end = listing.find('\n', next);
            if (line_end == std::string::npos)
                return out;
            lines.append(listing, next, line_end + 1 - next);
            next = line_end + 1;
        }
        // at moves past the record before any check, so a skipped entry still advances to the next
        // one.
        at = next;
        const std::size_t tab = head.find('\t');
        Recorded recorded;
        // dev, uid, gid and flags are parsed only so the format lines up with the record; they are
        // not kept.
        unsigned stage = 1, dev = 0, uid = 0, gid = 0, flags = 0;
        // %7s stores at most seven characters plus the terminator, room for a six-digit mode such
        // as 100644.
        char mode[8] = {};
        // Entries are skipped for any of these: a stage other than 0 (the sides of a conflict), no
        // tab before the name, or a record that does not yield all ten fields. White space in the
        // format also matches the newlines and tabs between record lines.
        if (tab == std::string::npos ||
            std::sscanf(head.c_str(), "%7s %*s %u", mode, &stage) != 2 || stage != 0 ||
            std::sscanf(lines.c_str(),
                        " ctime: %u:%u mtime: %u:%u dev: %u ino: %u uid: %u gid: %u size: %u "
                        "flags: %x",
                        &recorded.ctime_s, &recorded.ctime_ns, &recorded.mtime_s,
                        &recorded.mtime_ns, &dev, &recorded.ino, &uid, &gid, &recorded.size,
                        &flags) != 10)
            continue;
        recorded.mode = mode;
        // The text after the first tab is the key; a later entry for the same name replaces an
        // earlier one.
        out[head.substr(tab + 1)] = recorded;
    }
    return out;
}

namespace {

// Reads exactly `size` bytes into `buffer`; false at an early end or an error.
bool read_exactly(int fd, std::size_t size, std::vector<char>& buffer) {
    // A zero return from read means the file ended before size bytes, which fails like an error.
    // EINTR retries the same read. resize lets the buffer's memory be reused from piece to piece.
    buffer.resize(size);
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = read(fd, buffer.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the open file holds exactly what `git <args>` writes, compared piece by piece as git
// writes it: memory stays bounded whatever the file's size.
bool same_as_output(int fd, const std::string& root, const std::vector<std::string>& args) {
    bool same = true;
    std::vector<char> buffer;
    // Once a piece differs or the file ends early, same stays false and no more of fd is read,
    // though git's output is still consumed to its end.
    const auto run = run_git_streamed(root, args, [&](std::string_view piece) {
        same = same && read_exactly(fd, piece.size(), buffer) &&
               std::equal(piece.begin(), piece.end(), buffer.begin());
    });
    // Reading one more byte and getting 0 shows the file has nothing beyond git's output, so a
    // longer file fails here.
    char extra = 0;
    return run && same && read(fd, &extra, 1) == 0;
}

}  // namespace

// Either git command failing returns its error and no WrittenFiles. Staged paths come from
// diff-index output split on NUL.
Result<WrittenFiles> WrittenFiles::read(const std::string& target_path) {
    auto staged = run_git_bytes(
        target_path, {"diff-index", "--cached", "--no-renames", "--name-only", "-z", "HEAD", "--"});
    if (!staged)
        return staged.error();
    auto listing = run_git_bytes(target_path, {"ls-files", "-s", "--debug", "-z"});
    if (!listing)
        return listing.error();
    WrittenFiles written(target_path);
    for (std::string& path : split_fields(*staged, '\0'))
        written.staged_.insert(std::move(path));
    written.recorded_ = parse(*listing);
    return written;
}

// A path staged differently from HEAD, or with no stage-0 record, never holds the commit.
// Otherwise the cheap stat comparison goes first, and the content comparison runs only when it
// fails.
bool WrittenFiles::holds_commit(const std::string& path) const {
    const auto recorded = recorded_.find(path);
    if (staged_.contains(path) || recorded == recorded_.end())
        return false;
    return unchanged_since_written(path, recorded->second) ||
           written_as_committed(path, recorded->second.mode);
}

// Unlike holds_commit, this ignores staged_ and accepts a path with no index record, as long as
// the file on disk is the start of the committed content.
bool WrittenFiles::wrote(const std::string& path) const {
    const auto recorded = recorded_.find(path);
    return (recorded != recorded_.end() && unchanged_since_written(path, recorded->second)) ||
           starts_as_committed(path);
}

bool WrittenFiles::starts_as_committed(const std::string& path) const {
    struct stat info {};
    // Only a regular file reached without following a link qualifies. A file larger than the
    // committed content cannot be its start, e.g. 10 KiB on disk against a 4 KiB blob fails before
    // any read.
    if (fstatat(top_.fd(), path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The whole filtered blob is held in memory here, unlike written_as_committed, which streams
    // it.
    const auto committed = run_git_bytes(root_, {"cat-file", "--filters", "HEAD:" + path});
    if (!committed || static_cast<std::size_t>(info.st_size) > committed->size())
        return false;
    std::ifstream in(root_ + "/" + path, std::ios::binary);
    std::string chunk(64 * 1024, '\0');
    // The file is read in 64 KiB chunks, each compared at its offset in the blob. A 70000-byte
    // file against a 100000-byte blob is read as 65536 then 4464 bytes, ends at offset 70000 and
    // passes as an unfinished write. A chunk reaching past the blob's end fails.
    for (std::size_t at = 0; in;) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        if (count > committed->size() - at || committed->compare(at, count, chunk, 0, count) != 0)
            return false;
        at += count;
    }
    // True only when the loop stopped at end of file; a read error leaves eof unset. An empty file
    // passes, as the empty start of any blob.
    return in.eof();
}

bool WrittenFiles::unchanged_since_written(const std::string& path,
                                           const Recorded& recorded) const {
    struct stat info {};
    if (fstatat(top_.fd(), path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Git keeps each field in 32 bits, so the values from stat are cut the same way before
    // comparing; a size of 2^32 + 5 compares as 5.
    const auto low = [](auto value) { return static_cast<std::uint32_t>(value); };
    // The kind must match the record: a link for mode 120000, else a regular file whose
    // owner-execute bit agrees with whether the mode is 100755.
    const bool link = recorded.mode == "120000";
    const bool kind = link ? S_ISLNK(info.st_mode)
                           : S_ISREG(info.st_mode) &&
                                 ((info.st_mode & S_IXUSR) != 0) == (recorded.mode == "100755");
    // Size, inode and both timestamps, to the nanosecond, must all be equal. Any change to the
    // file or its metadata after git wrote it moves ctime and fails this.
    return kind && low(info.st_size) == recorded.size && low(info.st_ino) == recorded.ino &&
           low(info.st_mtim.tv_sec) == recorded.mtime_s &&
           low(info.st_mtim.tv_nsec) == recorded.mtime_ns &&
           low(info.st_ctim.tv_sec) == recorded.ctime_s &&
           low(info.st_ctim.tv_nsec) == recorded.ctime_ns;
}

// Git's own eol or filter normalisation can make a file it wrote differ from its record (a
// smudge that clean does not undo): the content then decides.
bool WrittenFiles::written_as_committed(const std::string& path, const std::string& mode) const {
    struct stat info {};
    // Links are never compared by content here. The type and execute bit must already match the
    // mode, so only the content is left to decide.
    if (mode == "120000" || fstatat(top_.fd(), path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || ((info.st_mode & S_IXUSR) != 0) != (mode == "100755"))
        return false;
    // O_NOFOLLOW keeps a link put in place after the stat from being followed. The descriptor is
    // closed whatever the comparison gives.
    const int fd = openat(top_.fd(), path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool same = same_as_output(fd, root_, {"cat-file", "--filters", "HEAD:" + path});
    close(fd);
    return same;
}

}  // namespace ostrel::git

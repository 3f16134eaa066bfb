#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "git/discard/open_top.h"
#include "git/result.h"

namespace ostrel::git {

// Whether restored paths hold the current commit's version as git writes it, judged after a
// run without making git hash them again: a file git has just written is racily clean, and
// `git status` would read all of it (seconds for a large file).
class WrittenFiles {
  public:
    // Reads, once, which index entries differ from the current commit and what git recorded
    // of each file it wrote.
    static Result<WrittenFiles> read(const std::string& target_path);

    // The index holds the commit's entry for `path`, and the file is the one git wrote for it
    // (unchanged since, as its recorded size, times and inode say) or, where that record does
    // not tell, has the commit's content as git's filters write it and the commit's mode.
    bool holds_commit(const std::string& path) const;
    // Whether what stands at `path` is git's own write of it: the file the index recorded when
    // git wrote it, or a regular file that is all or the start of the commit's version as git
    // writes it (a write git did not finish).
    bool wrote(const std::string& path) const;

  private:
    explicit WrittenFiles(const std::string& root) : root_(root), top_(root) {}

    // What the index recorded of a file when git wrote it; each field as git keeps it, in
    // 32 bits.
    struct Recorded {
        std::string mode;
        std::uint32_t ctime_s = 0, ctime_ns = 0, mtime_s = 0, mtime_ns = 0, ino = 0, size = 0;
    };
    static std::map<std::string, Recorded> parse(const std::string& listing);
    bool unchanged_since_written(const std::string& path, const Recorded& recorded) const;
    bool written_as_committed(const std::string& path, const std::string& mode) const;
    bool starts_as_committed(const std::string& path) const;

    std::string root_;
    OpenTop top_;                   // the files are reached from it
    std::set<std::string> staged_;  // index entries that differ from the commit's
    std::map<std::string, Recorded> recorded_;
};

}  // namespace ostrel::git

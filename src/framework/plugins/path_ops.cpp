/*
 * Manipulates '/'-separated paths as strings, without looking at the file system. normalize, join
 * and resolve all reduce segments with reduced_segments and rebuild them with joined. normalize
 * keeps a leading and a trailing '/'. join skips empty parts. resolve scans parts from the right
 * until an absolute one and prefixes cwd otherwise. dirname, basename and extname read the text
 * around the last segment.
 */
#include "framework/plugins/path_ops.h"

namespace ostrel::framework::path_ops {

namespace {

// The segments of `path` with "." and empty ones dropped and ".." applied; a ".." that
// would climb above the root is dropped for an absolute path and kept for a relative one.
std::vector<std::string_view> reduced_segments(std::string_view path, bool absolute) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The `<=` lets the segment after the last '/' be read; start then becomes size + 1 and ends
    // the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // A ".." cancels the previous real segment; in a relative path leading ones pile up,
            // so "../a/../.." gives "..", "..".
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(segment);
            continue;
        }
        out.push_back(segment);
    }
    return out;
}

std::string joined(const std::vector<std::string_view>& segments) {
    std::string out;
    for (std::string_view segment : segments) {
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

}  // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
    if (path.empty())
        return ".";
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::string body = joined(reduced_segments(path, absolute));
    // Example "a/.." reduces to nothing and gives ".", or "./" with a trailing slash; an absolute
    // path with an empty body gives "/".
    if (body.empty() && !absolute)
        return trailing ? "./" : ".";
    if (trailing && !body.empty())
        body += '/';
    return absolute ? "/" + body : body;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += '/';
        out += part;
    }
    // When every part is empty the result is ".".
    return out.empty() ? "." : normalize(out);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
    std::string path;
    // Scanning stops once the first absolute part from the right is prepended, so ["/a", "b",
    // "/c", "d"] gives "/c/d".
    for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(path); ++it) {
        if (it->empty())
            continue;
        path = path.empty() ? *it : *it + "/" + path;
    }
    if (!is_absolute(path))
        path = path.empty() ? cwd : cwd + "/" + path;
    // The result is absolute, with no trailing slash and any ".." above the root dropped.
    return "/" + joined(reduced_segments(path, true));
}

std::string dirname(std::string_view path) {
    if (path.empty())
        return ".";
    const bool root = is_absolute(path);
    std::size_t end = std::string_view::npos;
    bool matched_slash = true;
    // Scans back to index 1, skipping trailing slashes, and stops at the first slash after a
    // non-slash; "/a/b/" stops at index 2 and gives "/a". Index 0 is never read, so a leading
    // slash shows only through root.
    for (std::size_t i = path.size() - 1; i >= 1; --i) {
        if (path[i] == '/') {
            if (!matched_slash) {
                end = i;
                break;
            }
        } else {
            matched_slash = false;
        }
    }
    if (end == std::string_view::npos)
        return root ? "/" : ".";
    // "//a" stops at index 1, and its double leading slash is kept.
    if (root && end == 1)
        return "//";
    return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::string_view ext) {
    // Trailing slashes go but one character remains, so "//" becomes "/" and gives "".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "";
    const std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The suffix is removed only when base is longer than it: ("a.txt", ".txt") gives "a",
    // (".txt", ".txt") keeps ".txt".
    if (!ext.empty() && base != ext && base.size() > ext.size() &&
        base.substr(base.size() - ext.size()) == ext)
        base.remove_suffix(ext.size());
    return std::string(base);
}

std::string extname(std::string_view path) {
    const std::string base = basename(path);
    const std::size_t dot = base.rfind('.');
    // A leading dot, as in ".profile", gives no extension; ".." needs its own check because its
    // last dot is at index 1.
    if (dot == std::string::npos || dot == 0 || base == "..")
        return "";
    return base.substr(dot);
}

}  // namespace ostrel::framework::path_ops

/*
 * Decides whether an open file is an ELF program this machine could start, before it replaces the
 * running one. check_native_executable takes the file size with fstat and reads the ELF header.
 * check_header then compares its identity bytes, machine and type with constants fixed at compile
 * time for the build's own architecture. check_segments reads the program header table and
 * requires each loadable segment's file range to lie within the file. Every refusal of the file's
 * content goes through not_a_program, so the text names the packaged executable and says nothing
 * was installed. All reads use pread with explicit offsets, so the descriptor's file position is
 * neither used nor moved.
 */
#include "framework/updater/native_executable.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "framework/updater/package.h"

namespace ostrel::framework::updater {

namespace {

#if defined(__x86_64__)
// The ELF machine number of the architecture this file is compiled for; an architecture not listed
// here stops the build instead of accepting any machine.
constexpr unsigned kNativeMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kNativeMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kNativeMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kNativeMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kNativeMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kNativeMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned kNativeMachine = EM_S390;
#else
#error "the ELF machine of this architecture is not known here"
#endif

// Taken from the build's pointer width: 8-byte pointers require ELFCLASS64, anything else
// ELFCLASS32.
constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
// More program headers than any linker writes: a header claiming more is damaged.
constexpr std::size_t kMaxProgramHeaders = 4096;

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// Wraps a reason in the common refusal text, so every content check reports the same way.
Failure not_a_program(const std::string& reason) {
    return std::string("the update package's ") + kPackagedExecutable +
           " is not a program for this machine: " + reason + "; nothing was installed";
}

// Reads exactly `length` bytes at `offset`; false at the end of the file or on an error.
bool read_exactly(int fd, void* into, std::size_t length, off_t offset) {
    auto* at = static_cast<char*>(into);
    // pread may return fewer bytes than asked, so each pass advances the pointer, the remaining
    // length and the offset by what it got; EINTR retries, while 0 (end of file) or an error ends
    // with false.
    while (length > 0) {
        const ssize_t done = pread(fd, at, length, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        length -= std::size_t(done);
        offset += done;
    }
    return true;
}

bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t file_size) {
    // Tests that offset + length fits without computing that sum, which could overflow for values
    // from a damaged header; offset is compared first so file_size - offset cannot wrap. Example:
    // size 1000, offset 900, length 200 gives 200 > 100, false.
    return offset <= file_size && length <= file_size - offset;
}

Failure check_header(const Header& header) {
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return not_a_program("it is not an ELF file");
    if (header.e_ident[EI_CLASS] != kNativeClass)
        return not_a_program(std::string("it is a ") +
                             (header.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "64") +
                             "-bit program, this machine runs " +
                             (kNativeClass == ELFCLASS32 ? "32" : "64") + "-bit ones");
    // The header was read into this build's own Ehdr layout, so e_machine and e_type below mean
    // something only after class and byte order match.
    if (header.e_ident[EI_DATA] != kNativeByteOrder || header.e_ident[EI_VERSION] != EV_CURRENT)
        return not_a_program("its byte order or ELF version is not this machine's");
    if (header.e_machine != kNativeMachine)
        return not_a_program("it is built for another architecture (ELF machine " +
                             std::to_string(header.e_machine) + ", this machine is " +
                             std::to_string(kNativeMachine) + ")");
    // ET_DYN is accepted because position-independent executables carry that type.
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return not_a_program(
            "it is neither an executable nor a position-independent program "
            "(ELF type " +
            std::to_string(header.e_type) + ")");
    return std::nullopt;
}

Failure check_segments(int fd, const Header& header, std::uint64_t file_size) {
    // The table is read straight into ProgramHeader structs, so the entry size must be this
    // build's; the count limit bounds the vector allocated below.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
        header.e_phnum > kMaxProgramHeaders)
        return not_a_program("it has no valid program headers");
    // At most 4096 entries of a few dozen bytes, so this 64-bit product cannot overflow.
    const std::uint64_t table_size = std::uint64_t(header.e_phnum) * sizeof(ProgramHeader);
    if (!inside(header.e_phoff, table_size, file_size))
        return not_a_program("its program headers lie outside the file");
    std::vector<ProgramHeader> table(header.e_phnum);
    if (!read_exactly(fd, table.data(), table_size, off_t(header.e_phoff)))
        return not_a_program("its program headers cannot be read");
    bool loads_something = false;
    for (const ProgramHeader& segment : table) {
        if (segment.p_type != PT_LOAD)
            continue;
        // Only the file-backed part (p_filesz) of loadable segments is checked; other segment
        // types are skipped.
        if (!inside(segment.p_offset, segment.p_filesz, file_size))
            return not_a_program("a loadable segment lies outside the file");
        loads_something = true;
    }
    if (!loads_something)
        return not_a_program("it has no loadable segment");
    return std::nullopt;
}

}  // namespace

// An fstat failure is an I/O problem, not a fault of the package, so it gets its own text rather
// than not_a_program.
Failure check_native_executable(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return std::string("cannot read back the new program: ") + std::strerror(errno);
    Header header;
    // The size test comes first and short-circuits, so a file smaller than a header is never read.
    if (std::uint64_t(info.st_size) < sizeof header || !read_exactly(fd, &header, sizeof header, 0))
        return not_a_program("it is too short to be an ELF file");
    if (auto failure = check_header(header))
        return failure;
    // Segment checks run only after the header passed, since they rely on its e_phentsize, e_phnum
    // and e_phoff.
    return check_segments(fd, header, std::uint64_t(info.st_size));
}

}  // namespace ostrel::framework::updater

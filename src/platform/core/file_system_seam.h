#pragma once

// The one place that calls the operating system's file functions beyond std::filesystem:
// what a path names once symbolic links are followed, whether a file may be written,
// exclusive creation with the creator's default mode, writing, closing and the rename that
// puts a finished file in place, and whether standard error is a terminal. Everything above
// it is portable C++.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace plotwick::platform::seam {

// An open file for writing; closed quietly when destroyed without close().
class WriteHandle {
  public:
    WriteHandle() = default;
    explicit WriteHandle(std::intptr_t native) : native_(native) {}
    WriteHandle(WriteHandle&& other) noexcept : native_(other.release()) {}
    WriteHandle& operator=(WriteHandle&& other) noexcept;
    WriteHandle(const WriteHandle&) = delete;
    WriteHandle& operator=(const WriteHandle&) = delete;
    ~WriteHandle();

    bool isOpen() const { return native_ != kClosed; }
    std::intptr_t native() const { return native_; }
    std::intptr_t release() {
        const std::intptr_t native = native_;
        native_ = kClosed;
        return native;
    }

  private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t native_ = kClosed;
};

enum class TargetKind {
    missing,      // nothing there, in a folder that exists
    regular,      // a regular file
    directory,    // a folder
    special,      // a FIFO, a device or the like: written in place, never replaced
    unreachable,  // a missing folder, a file where a folder should be, a loop of links ...
};

struct TargetInfo {
    TargetKind kind = TargetKind::unreachable;
    // The path with every symbolic link at its end followed: the file that is written.
    std::filesystem::path path;
    // For an existing file: whether the file itself may be written.
    bool writable = false;
};

// What `target` names, after following the symbolic links at its end.
TargetInfo inspectTarget(const std::filesystem::path& target);

// Creates `path`, which must not exist, for writing, with the mode a plain creation gives
// (0666 less the umask). Returns the error (std::errc::file_exists when it exists).
std::error_code createExclusive(const std::filesystem::path& path, WriteHandle& handle);

// Gives the file open in `handle` the permission bits (and, where allowed, the owner) of the
// existing file `model`, so that a replacement looks like the file it replaces. Best effort.
void copyModeAndOwner(const std::filesystem::path& model, WriteHandle& handle);

// Opens an existing file for writing in place: a regular file is emptied, a FIFO or a device
// is opened as it is (a FIFO without a reader fails at once instead of waiting for one).
std::error_code openInPlace(const std::filesystem::path& path, WriteHandle& handle);

// Writes all `size` bytes, retrying interrupted and partial writes.
std::error_code writeAll(WriteHandle& handle, const char* data, std::size_t size);

// Closes the handle, reporting a failed close (a deferred write error).
std::error_code close(WriteHandle& handle);

// Renames `from` over `to`, replacing it at once.
std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file, ignoring every error: used to clean up after a failure.
void removeQuietly(const std::filesystem::path& path);

// Makes the folder `path`, whose parent exists, readable, writable and searchable by its
// owner alone (mode 0700 whatever the umask), as a folder of one user's settings should be.
// std::errc::file_exists when something of that name is there already; it is left as it is.
// On Windows: CreateDirectoryW, whose default rights already keep to the user's profile.
std::error_code makePrivateFolder(const std::filesystem::path& path);

// The home folder the user database gives the real user, for a process started without
// HOME; empty when there is no entry. On Windows: the profile folder (SHGetKnownFolderPath).
std::filesystem::path homeFolderOfUser();

// Asks the system to back the untouched memory [data, data + size) with large pages where it
// can. A picture of tens of megabytes otherwise costs one page fault per 4 KiB when it is
// read in, and on a virtual machine those faults take longer than reading the file itself.
// Advice only: nothing changes where the system has no such pages.
void adviseLargePages(void* data, std::size_t size);

// Whether the process's standard error goes to a terminal that a person reads, rather than to
// a file or a pipe.
bool standardErrorIsTerminal();

// Failures that tests inject below the portable code, as a full disk or a read-only folder
// would cause them. The default is no fault at all.
struct FaultInjection {
    // After this many more bytes every write fails with "no space left on device".
    std::optional<std::uint64_t> writableBytes;
    bool failClose = false;
    bool failReplace = false;
    // createExclusive fails with "permission denied", as in a folder that cannot be written.
    bool refuseCreation = false;
};
void setFaultInjectionForTesting(const FaultInjection& faults);

}  // namespace plotwick::platform::seam

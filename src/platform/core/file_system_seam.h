#pragma once

// The one place that calls the operating system's file functions beyond std::filesystem:
// what a path names once symbolic links are followed, whether a file may be written,
// unnamed and exclusive creation with the creator's default mode, writing, flushing to the
// disk, closing, the renames that put a finished file in place, the signals that must not
// leave a temporary behind, opening and reading a picture file by offset, and whether
// standard error is a terminal. Everything above it is portable C++; each call names its
// Windows counterpart.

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

// An open file for reading; closed when destroyed.
class ReadHandle {
  public:
    ReadHandle() = default;
    explicit ReadHandle(std::intptr_t native) : native_(native) {}
    ReadHandle(ReadHandle&& other) noexcept : native_(other.release()) {}
    ReadHandle& operator=(ReadHandle&& other) noexcept;
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    ~ReadHandle();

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

enum class ReadableKind {
    regular,    // a regular file: its size is known and stays what it was unless it is changed
    directory,  // a folder
    special,    // a FIFO, a device, a socket: no size, possibly endless
};

struct ReadableFile {
    ReadableKind kind = ReadableKind::special;
    std::uint64_t size = 0;  // bytes, for a regular file
};

// Opens `path` for reading and says what the opened file is, from the handle itself, so that
// what is read is what was looked at. Never waits: a FIFO without a writer opens at once (and
// is then refused by the caller). Windows: CreateFileW with GENERIC_READ and every share mode,
// then GetFileType and GetFileInformationByHandle.
std::error_code openForReading(const std::filesystem::path& path, ReadHandle& handle,
                               ReadableFile& file);

// Reads up to `size` bytes at `offset` into `data`, retrying interrupted and partial reads;
// `got` is what was read, less than `size` only where the file ends. Windows: ReadFile with
// the offset in an OVERLAPPED structure.
std::error_code readAt(const ReadHandle& handle, std::uint64_t offset, void* data, std::size_t size,
                       std::size_t& got);

// Tells the system that [offset, offset + size) will be read soon, so that it fetches the
// bytes while the caller works on others. Advice only. Windows: nothing (the cache manager
// reads ahead by itself); PrefetchVirtualMemory has no file form.
void adviseWillRead(const ReadHandle& handle, std::uint64_t offset, std::uint64_t size);

// The memory of the machine in bytes, or 0 when it cannot be told. Windows:
// GlobalMemoryStatusEx's ullTotalPhys.
std::uint64_t physicalMemoryBytes();

enum class TargetKind {
    missing,      // nothing there, in a folder that exists
    regular,      // a regular file
    directory,    // a folder
    special,      // a FIFO, a device, an open descriptor's name: written as it is, never replaced
    unreachable,  // a missing folder, a file where a folder should be, a loop of links ...
};

struct TargetInfo {
    TargetKind kind = TargetKind::unreachable;
    // The path with every symbolic link at its end followed: the file that is written. For a
    // special target, the path as given.
    std::filesystem::path path;
    // For an existing file: whether the file itself may be written; `error` says why not.
    bool writable = false;
    // Why the target is unreachable or not writable.
    std::error_code error;
};

// What `target` names, after following the symbolic links at its end. The name of an open
// descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is special whatever it leads to: it
// is a link to something that may have no name at all (a pipe), so it is opened as it is.
// Windows: GetFileAttributesW, and CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT for links.
TargetInfo inspectTarget(const std::filesystem::path& target);

// Creates an unnamed file in `folder` for writing (O_TMPFILE), with the mode a plain creation
// gives: it has no name until nameUnnamed gives it one, so nothing is left behind if the
// program ends in between, even by SIGKILL. Fails with std::errc::operation_not_supported
// where the file system has no unnamed files.
// Windows: none; the named temporary below serves.
std::error_code createUnnamed(const std::filesystem::path& folder, WriteHandle& handle);

// Gives the unnamed file open in `handle` the name `path`, which must not exist (linkat
// through /proc/self/fd with AT_SYMLINK_FOLLOW; a link never replaces a name).
// Windows: SetFileInformationByHandle with FileRenameInfo, ReplaceIfExists false.
std::error_code nameUnnamed(WriteHandle& handle, const std::filesystem::path& path);

// Creates `path`, which must not exist, for writing, with the mode a plain creation gives
// (0666 less the umask). Returns the error (std::errc::file_exists when it exists).
// Windows: CreateFileW with CREATE_NEW.
std::error_code createExclusive(const std::filesystem::path& path, WriteHandle& handle);

// Gives the file open in `handle` the permission bits (and, where allowed, the owner) of the
// existing file `model`, so that a replacement looks like the file it replaces. Best effort.
// Windows: GetFileSecurityW and SetFileSecurityW.
void copyModeAndOwner(const std::filesystem::path& model, WriteHandle& handle);

// Opens a special target for writing as it is: a regular file behind a descriptor's name is
// emptied, a FIFO or a device is opened without waiting (a FIFO without a reader fails at
// once with ENXIO instead of hanging).
// Windows: CreateFileW with OPEN_EXISTING.
std::error_code openInPlace(const std::filesystem::path& path, WriteHandle& handle);

// A handle on the process's standard output, which closing does not close.
// Windows: DuplicateHandle of GetStdHandle(STD_OUTPUT_HANDLE).
std::error_code standardOutput(WriteHandle& handle);

// Writes all `size` bytes, retrying interrupted and partial writes.
// Windows: WriteFile.
std::error_code writeAll(WriteHandle& handle, const char* data, std::size_t size);

// Makes what was written to `handle` durable: it is on the disk when this returns, so that
// a power cut after the rename finds the new file whole.
// Windows: FlushFileBuffers.
std::error_code flushToDisk(WriteHandle& handle);

// Makes the folder's entries durable, after a rename into it. Best effort: a file system that
// cannot flush a folder has done what it can.
// Windows: FlushFileBuffers on the folder opened with FILE_FLAG_BACKUP_SEMANTICS.
void flushFolder(const std::filesystem::path& folder);

// Closes the handle, reporting a failed close (a deferred write error).
// Windows: CloseHandle.
std::error_code close(WriteHandle& handle);

// Renames `from` over `to`, replacing it at once.
// Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING.
std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to` only if no file named `to` exists at that moment, in one step
// (renameat2 with RENAME_NOREPLACE, or a hard link and the removal of `from` where the file
// system has no such rename). Fails with std::errc::file_exists when `to` exists, and with the
// system's error where the file system offers neither; it never checks first and renames
// after.
// Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING.
std::error_code renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file, ignoring every error: used to clean up after a failure.
// Windows: DeleteFileW.
void removeQuietly(const std::filesystem::path& path);

// While a named temporary exists, SIGINT, SIGTERM and SIGHUP remove it before they end the
// program as they would have. guardTemporary stores the path (one at a time) and installs
// the handlers on first use, leaving alone a signal that the process ignores;
// releaseTemporary forgets it.
// Windows: SetConsoleCtrlHandler for Ctrl+C, Ctrl+Break and the console's close.
void guardTemporary(const std::filesystem::path& path);
void releaseTemporary();

// A write into a pipe whose reader has gone fails with EPIPE instead of ending the program
// without a word (SIGPIPE is ignored from here on).
// Windows: nothing to do; such a write fails with ERROR_NO_DATA.
void reportBrokenPipesAsErrors();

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
// Advice only: nothing changes where the system has no such pages. Windows: nothing
// (VirtualAlloc's MEM_LARGE_PAGES needs a privilege a user does not have).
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
    bool failFlush = false;
    // Every creation of a new file fails with this error: EACCES as in a folder that takes
    // no new file, ENOSPC as on a file system without a free inode.
    std::optional<std::errc> creationError;
    // As on a file system without unnamed files, or without a rename that refuses to
    // replace, or without hard links either.
    bool noUnnamedFiles = false;
    bool noRenameNoReplace = false;
    bool noHardLinks = false;
    // flushToDisk and flushFolder do nothing: the benchmark measures what they cost.
    bool skipDiskFlush = false;
};
void setFaultInjectionForTesting(const FaultInjection& faults);

}  // namespace plotwick::platform::seam

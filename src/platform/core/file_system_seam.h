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
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace plotwick::platform::seam {

// An open file, for reading, writing or both; closed quietly when destroyed without close().
class Handle {
  public:
    Handle() = default;
    explicit Handle(std::intptr_t native) : native_(native) {}
    Handle(Handle&& other) noexcept : native_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();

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
std::error_code openForReading(const std::filesystem::path& path, Handle& handle,
                               ReadableFile& file);

// Reads up to `size` bytes at `offset` into `data`, retrying interrupted and partial reads;
// `got` is what was read, less than `size` only where the file ends. Windows: ReadFile with
// the offset in an OVERLAPPED structure.
std::error_code readAt(const Handle& handle, std::uint64_t offset, void* data, std::size_t size,
                       std::size_t& got);

// Tells the system that [offset, offset + size) will be read soon, so that it fetches the
// bytes while the caller works on others. Advice only. Windows: nothing (the cache manager
// reads ahead by itself); PrefetchVirtualMemory has no file form.
void adviseWillRead(const Handle& handle, std::uint64_t offset, std::uint64_t size);

// The memory of the machine in bytes, or 0 when it cannot be told. Windows:
// GlobalMemoryStatusEx's ullTotalPhys.
std::uint64_t physicalMemoryBytes();

enum class TargetKind {
    missing,      // nothing there, in a folder that exists
    regular,      // a regular file
    directory,    // a folder
    special,      // a FIFO, a device, a socket: written as it is, never replaced
    descriptor,   // the name of one of our open descriptors: written through that descriptor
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
    // For a descriptor's name, the descriptor it names.
    int descriptor = -1;
};

// What `target` names, after following the symbolic links at its end. The name of one of
// this process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N) is
// a descriptor whatever it leads to: that descriptor is already open where the caller wants
// the text (at its position, appending or not, maybe a pipe or a socket with no name at all),
// so it is written through, never opened again.
// Windows: GetFileAttributesW, and CreateFileW with FILE_FLAG_OPEN_REPARSE_POINT for links.
TargetInfo inspectTarget(const std::filesystem::path& target);

// Creates an unnamed file in `folder` for writing (O_TMPFILE), with the mode a plain creation
// gives: it has no name until nameUnnamed gives it one, so nothing is left behind if the
// program ends in between, even by SIGKILL. Fails with std::errc::operation_not_supported
// where the file system has no unnamed files.
// Windows: none; the named temporary below serves.
std::error_code createUnnamed(const std::filesystem::path& folder, Handle& handle);

// Gives the unnamed file open in `handle` the name `path`, which must not exist (linkat
// through /proc/self/fd with AT_SYMLINK_FOLLOW; a link never replaces a name).
// Windows: SetFileInformationByHandle with FileRenameInfo, ReplaceIfExists false.
std::error_code nameUnnamed(Handle& handle, const std::filesystem::path& path);

// Creates `path`, which must not exist, for writing, with the mode a plain creation gives
// (0666 less the umask). Returns the error (std::errc::file_exists when it exists).
// Windows: CreateFileW with CREATE_NEW.
std::error_code createExclusive(const std::filesystem::path& path, Handle& handle);

// What of the old file's owner a replacement kept.
struct OwnerKept {
    bool owner = true;           // the same user owns the new file
    std::uint32_t oldOwner = 0;  // who owned the old one
};

// Gives the file open in `handle` the owner, group, permission bits and extended attributes
// (POSIX ACLs among them) of the existing file `model`, so that a replacement looks like the
// file it replaces. What cannot be kept as a whole is kept in part: the group alone where the
// runner may not give the file away but belongs to the group. Owner and group go first, since
// changing them clears the set-id bits that the mode then restores. Best effort otherwise.
// Windows: GetFileSecurityW and SetFileSecurityW.
OwnerKept copyOwnerModeAndAttributes(const std::filesystem::path& model, Handle& handle);

// The login name of a user, or the number where the user database has none.
// Windows: LookupAccountSidW.
std::string userName(std::uint32_t user);

// Asked about 25 times a second while a FIFO has no reader: false stops the wait.
using KeepWaiting = std::function<bool()>;

// Opens a special target for writing as it is. A FIFO without a reader yet is waited for, as
// a shell's redirection waits, until one comes or `keepWaiting` says to stop
// (std::errc::operation_canceled); the wait is a sleep between tries, so a signal ends it
// like any other moment. A device is opened as it is.
// Windows: CreateFileW with OPEN_EXISTING; a named pipe waits in WaitNamedPipeW.
std::error_code openInPlace(const std::filesystem::path& path, Handle& handle,
                            const KeepWaiting& keepWaiting);

// A new handle on our open descriptor `descriptor`, at its position and with its flags
// (appending or not). EBADF when it is not open for writing.
// Windows: DuplicateHandle.
std::error_code duplicateDescriptor(int descriptor, Handle& handle);

// A handle on the process's standard output, which closing does not close.
// Windows: DuplicateHandle of GetStdHandle(STD_OUTPUT_HANDLE).
std::error_code standardOutput(Handle& handle);

// Writes all `size` bytes, retrying interrupted and partial writes; `written` is how many
// reached the file, all of them or those before the failure.
// Windows: WriteFile.
std::error_code writeAll(Handle& handle, const char* data, std::size_t size,
                         std::uint64_t& written);

// A scratch file for reading and writing in `folder`: unnamed where the file system allows,
// else created under a fresh name and unlinked at once. It vanishes when closed, however the
// program ends. Windows: CreateFileW with FILE_FLAG_DELETE_ON_CLOSE.
std::error_code createScratch(const std::filesystem::path& folder, Handle& handle);

// Where scratch files go: TMPDIR when it is set, else /tmp. Windows: GetTempPathW.
std::filesystem::path scratchFolder();

// The folder TMPDIR names; empty when it is not set. Windows: GetEnvironmentVariableW.
std::filesystem::path scratchFolderOfEnvironment();

// Whether `folder` takes a file without a name (O_TMPFILE), which vanishes however the program
// ends. Makes one and closes it at once. Windows: false.
bool takesUnnamedFiles(const std::filesystem::path& folder);

// Writes `size` bytes at `offset`, retrying interrupted and partial writes.
// Windows: WriteFile with the offset in an OVERLAPPED structure.
std::error_code writeAt(Handle& handle, std::uint64_t offset, const void* data, std::size_t size);

// Called between short waits while a flush is on its way to the disk, so that the window's
// one thread goes on answering meanwhile.
using WhileFlushing = std::function<void()>;

// Makes what was written to `handle` durable: it is on the disk when this returns, so that
// a power cut after the rename finds the new file whole. The journal's commit may take a
// fifth of a second: with `whileWaiting`, the flush is handed to the kernel's submission ring
// (io_uring) and `whileWaiting` is called once it is on its way and then every couple of
// milliseconds until it is done. Where the system has no ring to give, and without
// `whileWaiting`, the call blocks instead. The result is the same either way.
// Windows: FlushFileBuffers, which blocks: the system has no flush that can be waited for.
std::error_code flushToDisk(Handle& handle, const WhileFlushing& whileWaiting = {});

// Starts writing bytes [from, to) of the file to the disk and returns without waiting for them.
// With awaitWriteBack on the slice before, a long file reaches the disk as it is written, and
// flushToDisk, which alone makes it durable, finds little left to do: the window's thread
// never waits long for it. A file that cannot be written back this way (a pipe, a device, a
// file system without it) is no error; a disk that fails the write is.
// Windows: nothing (FlushFileBuffers does it all at the end).
std::error_code startWriteBack(Handle& handle, std::uint64_t from, std::uint64_t to);

// Waits until bytes [from, to), which startWriteBack started, are on the disk.
// Windows: nothing.
std::error_code awaitWriteBack(Handle& handle, std::uint64_t from, std::uint64_t to);

// Makes the folder's entries durable, after a rename into it, waiting as flushToDisk does.
// Best effort: a file system that cannot flush a folder has done what it can.
// Windows: FlushFileBuffers on the folder opened with FILE_FLAG_BACKUP_SEMANTICS.
void flushFolder(const std::filesystem::path& folder, const WhileFlushing& whileWaiting = {});

// Closes the handle, reporting a failed close (a deferred write error).
// Windows: CloseHandle.
std::error_code close(Handle& handle);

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

// While a named temporary exists, every signal that ends the program and can be caught
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGXCPU, SIGVTALRM,
// SIGPROF) removes it before it ends the program as it would have, and so does exit() (what
// a library does when the display connection goes away). guardTemporary stores the path (one
// at a time) and installs the handlers on first use, leaving alone a signal that the process
// ignores or handles itself; releaseTemporary forgets it.
// Windows: SetConsoleCtrlHandler for Ctrl+C, Ctrl+Break and the console's close.
void guardTemporary(const std::filesystem::path& path);
void releaseTemporary();

// While set, the same endings first write `text` (at most 63 bytes) to standard error: the
// wipe of a progress line, so that the shell's prompt starts on a clean line. Empty clears.
void setEndingText(std::string_view text);

// The same for standard output.
void writeStandardOutput(std::string_view text);

// The character encoding of the user's locale (LC_ALL, LC_CTYPE, LANG), as the system names
// it ("UTF-8", "EUC-JP", "ANSI_X3.4-1968"). Windows: GetConsoleOutputCP.
std::string localeEncoding();

// `utf8` in the encoding `encoding`: each character the encoding lacks becomes "?", and
// bytes that are no UTF-8 (a file's name in the locale's own encoding) pass as they are.
// Windows: WideCharToMultiByte.
std::string fromUtf8(std::string_view utf8, const std::string& encoding);

// Writes `text` to standard error with one system call where the system takes it whole, so
// that the lines of programs running side by side do not interleave. Windows: WriteFile.
void writeStandardError(std::string_view text);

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

// A library of the system, opened by its file name ("librsvg-2.so.2") when a part of the
// program that only some pictures need is first used: linked at start, its dependencies would
// be loaded by every run. Null when it cannot be opened; it stays open until the program ends.
// Windows: LoadLibrary of the same role's DLL.
void* openSystemLibrary(const char* fileName);
// The address of `name` in `library` or in the libraries it loaded; null when there is none.
void* systemLibrarySymbol(void* library, const char* name);

// Whether the process's standard error goes to a terminal that a person reads, rather than to
// a file or a pipe.
bool standardErrorIsTerminal();

}  // namespace plotwick::platform::seam

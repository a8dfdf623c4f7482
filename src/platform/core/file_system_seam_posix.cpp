// POSIX side of the file-system seam: the project's only POSIX calls live here.

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_system_faults.h"
#include "platform/core/file_system_seam.h"
#include "platform/core/ring_flush_posix.h"

namespace plotwick::platform::seam {
namespace {

// The tests' copy of the seam (PLOTWICK_FAULT_INJECTION) can be told to fail; the programs'
// copy has no fault at all, and the compiler drops every check of one.
#ifdef PLOTWICK_FAULT_INJECTION
FaultInjection gFaults;
FlushesSeen gFlushesSeen;
#else
constexpr FaultInjection gFaults{};
#endif

// Takes what was written off the bytes a full disk still lets through.
void spendWritable([[maybe_unused]] std::uint64_t bytes) {
#ifdef PLOTWICK_FAULT_INJECTION
    if (gFaults.writableBytes)
        *gFaults.writableBytes -= bytes;
#endif
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

int fd(const Handle& handle) {
    return static_cast<int>(handle.native());
}

// Linux gives up on a chain of links after 40 as well.
constexpr int kMaxLinks = 40;

}  // namespace

Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        if (isOpen()) {
            ::close(static_cast<int>(native_));
        }
        native_ = other.release();
    }
    return *this;
}

Handle::~Handle() {
    if (isOpen()) {
        ::close(static_cast<int>(native_));
    }
}

namespace {

// The process a /proc/<pid>/fd folder belongs to: 0 for our own (self, thread-self, our
// number), another number for someone else's, nothing for a folder of another kind.
std::optional<long> descriptorFolderOwner(const std::filesystem::path& folder) {
    const std::string text = folder.lexically_normal().string();
    if (text == "/dev/fd" || text == "/proc/self/fd" || text == "/proc/thread-self/fd")
        return 0;
    constexpr std::string_view kProc = "/proc/";
    constexpr std::string_view kFd = "/fd";
    if (!text.starts_with(kProc) || !text.ends_with(kFd) ||
        text.size() <= kProc.size() + kFd.size())
        return std::nullopt;
    const std::string_view pid(text.data() + kProc.size(), text.size() - kProc.size() - kFd.size());
    if (!std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        pid.size() > 9)
        return std::nullopt;
    const long number = std::stol(std::string(pid));
    return number == long(::getpid()) ? 0 : number;
}

// A whole decimal number of at most nine digits, or nothing.
std::optional<int> descriptorNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}

// The descriptor of ours that `path` names, if it names one.
std::optional<int> ownDescriptorNamed(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text == "/dev/stdin")
        return 0;
    if (text == "/dev/stdout")
        return 1;
    if (text == "/dev/stderr")
        return 2;
    if (descriptorFolderOwner(path.parent_path()) != 0)
        return std::nullopt;
    return descriptorNumber(path.filename().string());
}

// Another process's descriptor: its pipes and devices have no other name to open.
bool isForeignDescriptorName(const std::filesystem::path& path) {
    const std::optional<long> owner = descriptorFolderOwner(path.parent_path());
    return owner && *owner != 0;
}

std::string selfDescriptorName(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

std::error_code creationFault() {
    return gFaults.creationError ? std::make_error_code(*gFaults.creationError) : std::error_code{};
}

}  // namespace

std::error_code openForReading(const std::filesystem::path& path, Handle& handle,
                               ReadableFile& file) {
    // O_NONBLOCK: opening a FIFO that nobody writes would otherwise wait for a writer. On a
    // regular file it changes nothing.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        return lastError();
    }
    Handle owned(opened);
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        return lastError();
    }
    file.kind = S_ISREG(st.st_mode)   ? ReadableKind::regular
                : S_ISDIR(st.st_mode) ? ReadableKind::directory
                                      : ReadableKind::special;
    file.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (file.kind == ReadableKind::regular) {
        ::posix_fadvise(opened, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    handle = std::move(owned);
    return {};
}

std::error_code readAt(const Handle& handle, std::uint64_t offset, void* data, std::size_t size,
                       std::size_t& got) {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(data);
    while (got < size) {
        const ssize_t read = ::pread(static_cast<int>(handle.native()), bytes + got, size - got,
                                     static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (read == 0) {
            break;  // the end of the file
        }
        got += static_cast<std::size_t>(read);
    }
    return {};
}

void adviseWillRead(const Handle& handle, std::uint64_t offset, std::uint64_t size) {
    ::posix_fadvise(static_cast<int>(handle.native()), static_cast<off_t>(offset),
                    static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

std::uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

TargetInfo inspectTarget(const std::filesystem::path& target) {
    TargetInfo info;
    if (target.empty()) {
        info.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return info;
    }
    std::filesystem::path path = target;
    struct stat st {};
    for (int links = 0;; ++links) {
        if (const std::optional<int> descriptor = ownDescriptorNamed(path)) {
            info.kind = TargetKind::descriptor;
            info.path = path;
            info.descriptor = *descriptor;
            info.writable = true;
            return info;
        }
        if (isForeignDescriptorName(path) && ::stat(path.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            info.kind = TargetKind::special;
            info.path = path;
            info.writable = true;
            return info;
        }
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                info.error = lastError();  // ENOTDIR: a file where a folder should be; ELOOP ...
                return info;
            }
            // Nothing there: fine when its folder exists (a dangling link names a new file).
            const std::filesystem::path folder =
                path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
            struct stat folderStat {};
            if (::stat(folder.c_str(), &folderStat) != 0) {
                info.error = lastError();
            } else if (!S_ISDIR(folderStat.st_mode)) {
                info.error = std::make_error_code(std::errc::not_a_directory);
            } else {
                info.kind = TargetKind::missing;
                info.path = path;
            }
            return info;
        }
        if (!S_ISLNK(st.st_mode)) {
            break;
        }
        if (links == kMaxLinks) {
            info.error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            return info;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        const ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
        if (size < 0) {
            info.error = lastError();
            return info;
        }
        link.resize(static_cast<std::size_t>(size));
        const std::filesystem::path next(link);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    info.path = path;
    if (S_ISDIR(st.st_mode)) {
        info.kind = TargetKind::directory;
        info.error = std::make_error_code(std::errc::is_a_directory);
        return info;
    }
    info.kind = S_ISREG(st.st_mode) ? TargetKind::regular : TargetKind::special;
    // rename() replaces even a read-only file, so ask about the file itself. An immutable
    // file answers EPERM, a read-only file system EROFS.
    info.writable = ::access(path.c_str(), W_OK) == 0;
    if (!info.writable)
        info.error = lastError();
    return info;
}

std::error_code createUnnamed(const std::filesystem::path& folder, Handle& handle) {
    if (const std::error_code fault = creationFault())
        return fault;
    if (gFaults.noUnnamedFiles)
        return std::make_error_code(std::errc::operation_not_supported);
#ifdef O_TMPFILE
    const int created = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (created < 0) {
        // Kernels and file systems without unnamed files say so in one of these ways.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return std::make_error_code(std::errc::operation_not_supported);
        return lastError();
    }
    Handle owned(created);
    // The file is named through /proc/self/fd. Without /proc (a chroot, a small container)
    // it never could be, so the named temporary serves instead, found out before a byte is
    // written rather than after the whole file.
    struct stat st {};
    if (::stat(selfDescriptorName(created).c_str(), &st) != 0)
        return std::make_error_code(std::errc::operation_not_supported);
    handle = std::move(owned);
    return {};
#else
    (void)folder;
    (void)handle;
    return std::make_error_code(std::errc::operation_not_supported);
#endif
}

std::error_code nameUnnamed(Handle& handle, const std::filesystem::path& path) {
    const std::string self = selfDescriptorName(fd(handle));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return lastError();
    return {};
}

std::error_code createExclusive(const std::filesystem::path& path, Handle& handle) {
    if (const std::error_code fault = creationFault())
        return fault;
    // 0666: the kernel takes the umask off, as for any plain creation.
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0) {
        return lastError();
    }
    handle = Handle(created);
    return {};
}

namespace {

// Copies every extended attribute the file system lets us set: the POSIX ACLs
// (system.posix_acl_access) and the user's own attributes among them. One that is refused
// (a security label the runner may not set) is left out, the others still go.
void copyAttributes(const std::filesystem::path& model, int to) {
    const ssize_t listSize = ::listxattr(model.c_str(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t listed = ::listxattr(model.c_str(), names.data(), names.size());
    if (listed <= 0)
        return;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t size = ::getxattr(model.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(model.c_str(), name, value.data(), value.size());
        if (got < 0)
            continue;
        [[maybe_unused]] const int set =
            ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
    }
}

}  // namespace

OwnerKept copyOwnerModeAndAttributes(const std::filesystem::path& model, Handle& handle) {
    OwnerKept kept;
    struct stat st {};
    if (::stat(model.c_str(), &st) != 0)
        return kept;
    kept.oldOwner = st.st_uid;
    // Owner and group first: a change of them clears the set-id bits the mode then restores.
    // A runner who may not give the file away may still give it the group, as a member.
    if (::fchown(fd(handle), st.st_uid, st.st_gid) != 0) [[maybe_unused]]
        const int grouped = ::fchown(fd(handle), uid_t(-1), st.st_gid);
    [[maybe_unused]] const int moded = ::fchmod(fd(handle), st.st_mode & 07777);
    // After the mode: an access ACL sets the group bits of the mode itself.
    copyAttributes(model, fd(handle));
    struct stat now {};
    kept.owner = ::fstat(fd(handle), &now) != 0 || now.st_uid == st.st_uid;
    return kept;
}

std::string userName(std::uint32_t user) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid_t(user), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr)
        return std::to_string(user);
    return found->pw_name;
}

std::error_code openInPlace(const std::filesystem::path& path, Handle& handle,
                            const KeepWaiting& keepWaiting) {
    // O_NONBLOCK so that a FIFO nobody reads yet answers ENXIO instead of blocking where
    // nothing could stop the wait; it is then tried again after a short sleep.
    constexpr int kRetryMilliseconds = 40;
    int opened = -1;
    while ((opened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0) {
        if (errno == EINTR)
            continue;
        if (errno != ENXIO)
            return lastError();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return std::make_error_code(std::errc::no_such_device_or_address);
        if (keepWaiting && !keepWaiting())
            return std::make_error_code(std::errc::operation_canceled);
        ::poll(nullptr, 0, kRetryMilliseconds);
    }
    handle = Handle(opened);
    const int current = ::fcntl(opened, F_GETFL);
    if (current < 0 || ::fcntl(opened, F_SETFL, current & ~O_NONBLOCK) < 0) {
        const std::error_code error = lastError();
        handle = Handle();
        return error;
    }
    return {};
}

std::error_code duplicateDescriptor(int descriptor, Handle& handle) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return lastError();
    if ((flags & O_ACCMODE) == O_RDONLY)
        return std::make_error_code(std::errc::bad_file_descriptor);
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return lastError();
    handle = Handle(copy);
    return {};
}

std::error_code standardOutput(Handle& handle) {
    const int copy = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return lastError();
    handle = Handle(copy);
    return {};
}

std::error_code writeAll(Handle& handle, const char* data, std::size_t size,
                         std::uint64_t& written) {
    written = 0;
    while (size > 0) {
        std::size_t chunk = size;
        if (gFaults.writableBytes) {
            if (*gFaults.writableBytes == 0) {
                return std::make_error_code(std::errc::no_space_on_device);
            }
            chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk, *gFaults.writableBytes));
        }
        const ssize_t wrote = ::write(fd(handle), data, chunk);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        spendWritable(static_cast<std::uint64_t>(wrote));
        written += static_cast<std::uint64_t>(wrote);
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return {};
}

std::error_code createScratch(const std::filesystem::path& folder, Handle& handle) {
    if (const std::error_code fault = creationFault())
        return fault;
#ifdef O_TMPFILE
    const int created = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (created >= 0) {
        handle = Handle(created);
        return {};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return lastError();
#endif
    // Named for a moment only: unlinked at once, it lives on in the open handle alone.
    std::string name = (folder / ".plotwick-scratch.XXXXXX").string();
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made < 0)
        return lastError();
    ::unlink(name.c_str());
    handle = Handle(made);
    return {};
}

std::filesystem::path scratchFolderOfEnvironment() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::filesystem::path scratchFolder() {
    const std::filesystem::path folder = scratchFolderOfEnvironment();
    return folder.empty() ? std::filesystem::path("/tmp") : folder;
}

bool takesUnnamedFiles(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    if (creationFault() || gFaults.noUnnamedFiles)
        return false;
    const int created = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (created < 0)
        return false;
    ::close(created);
    return true;
#else
    (void)folder;
    return false;
#endif
}

std::error_code writeAt(Handle& handle, std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        if (gFaults.writableBytes) {
            if (*gFaults.writableBytes == 0)
                return std::make_error_code(std::errc::no_space_on_device);
            chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk, *gFaults.writableBytes));
        }
        const ssize_t wrote =
            ::pwrite(fd(handle), bytes + done, chunk, static_cast<off_t>(offset + done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        spendWritable(static_cast<std::uint64_t>(wrote));
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

namespace {

enum class Flushed { file, folder };

// Notes a flush that reached the disk, for the tests that ask how.
void seeFlush([[maybe_unused]] Flushed what, [[maybe_unused]] bool throughRing) {
#ifdef PLOTWICK_FAULT_INJECTION
    ++(what == Flushed::file ? gFlushesSeen.files : gFlushesSeen.folders);
    gFlushesSeen.throughRing += throughRing;
#endif
}

// The caller's callback, with the tests told that a flush is waiting meanwhile.
std::function<void()> watchedWhileWaiting(const WhileFlushing& whileWaiting) {
#ifdef PLOTWICK_FAULT_INJECTION
    return [&whileWaiting] {
        gFlushesSeen.waitingNow = true;
        whileWaiting();
        gFlushesSeen.waitingNow = false;
    };
#else
    return whileWaiting;
#endif
}

// fsync of `descriptor`: through the ring when the caller waits there and the system has one,
// blocking otherwise.
std::error_code flushDescriptor(int descriptor, const WhileFlushing& whileWaiting, Flushed what) {
    if (whileWaiting && !gFaults.noRing) {
        if (const std::optional<std::error_code> flushed =
                flushThroughRing(descriptor, watchedWhileWaiting(whileWaiting))) {
            if (!*flushed)
                seeFlush(what, true);
            return *flushed;
        }
    }
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    seeFlush(what, false);
    return {};
}

}  // namespace

std::error_code flushToDisk(Handle& handle, const WhileFlushing& whileWaiting) {
    const std::error_code flushed = gFaults.skipDiskFlush
                                        ? std::error_code()
                                        : flushDescriptor(fd(handle), whileWaiting, Flushed::file);
    // An injected failure comes at the end of the flush, as a disk's own does, by either road.
    if (gFaults.failFlush)
        return std::make_error_code(std::errc::io_error);
    return flushed;
}

namespace {

// sync_file_range over [from, to) with `flags`; a file that takes no such request is no error.
std::error_code syncRange(Handle& handle, std::uint64_t from, std::uint64_t to,
                          unsigned int flags) {
    if (gFaults.failWriteBack)
        return std::make_error_code(std::errc::io_error);
    if (gFaults.skipDiskFlush || to <= from)
        return {};
    while (::sync_file_range(fd(handle), off_t(from), off_t(to - from), flags) != 0) {
        switch (errno) {
            case EINTR:
                continue;
            // A pipe or a socket, a file system or a kind of file without the request.
            case ESPIPE:
            case EINVAL:
            case ENOSYS:
            case EOPNOTSUPP:
                return {};
            default:
                // The error is the file's own (a lost write): the flush at the end might no
                // longer see it, so it is reported here.
                return lastError();
        }
    }
    return {};
}

}  // namespace

std::error_code startWriteBack(Handle& handle, std::uint64_t from, std::uint64_t to) {
    return syncRange(handle, from, to, SYNC_FILE_RANGE_WRITE);
}

std::error_code awaitWriteBack(Handle& handle, std::uint64_t from, std::uint64_t to) {
    return syncRange(
        handle, from, to,
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

void flushFolder(const std::filesystem::path& folder, const WhileFlushing& whileWaiting) {
    if (gFaults.skipDiskFlush)
        return;
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return;
    Handle owned(opened);
    [[maybe_unused]] const std::error_code flushed =
        flushDescriptor(opened, whileWaiting, Flushed::folder);
}

std::error_code close(Handle& handle) {
    const int closing = static_cast<int>(handle.release());
    const int result = ::close(closing);
    if (gFaults.failClose) {
        return std::make_error_code(std::errc::io_error);
    }
    // After EINTR the descriptor is gone on Linux all the same; nothing more can be known.
    return result != 0 && errno != EINTR ? lastError() : std::error_code{};
}

std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (gFaults.failReplace) {
        return std::make_error_code(std::errc::io_error);
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : lastError();
}

std::error_code renameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    if (gFaults.failReplace) {
        return std::make_error_code(std::errc::io_error);
    }
#ifdef RENAME_NOREPLACE
    if (!gFaults.noRenameNoReplace) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        // Only a file system without the flag sends us on to the link below.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return lastError();
    }
#endif
    // A hard link never replaces a name either; the temporary's own name then goes.
    if (gFaults.noHardLinks)
        return std::make_error_code(std::errc::operation_not_permitted);
    if (::link(from.c_str(), to.c_str()) != 0)
        return lastError();
    ::unlink(from.c_str());
    return {};
}

void removeQuietly(const std::filesystem::path& path) {
    ::unlink(path.c_str());
}

namespace {

// The temporary a signal must remove: written before it is armed, read by the handler only
// while armed. A fixed buffer, since a handler may not allocate.
char gGuardedPath[PATH_MAX + 1];
volatile std::sig_atomic_t gGuardArmed = 0;
// What an ending writes to standard error first (a progress line's wipe).
char gEndingText[64];
volatile std::sig_atomic_t gEndingTextSize = 0;
constexpr std::array<int, 11> kEndingSignals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT,
                                                SIGUSR1, SIGUSR2,   SIGALRM, SIGXFSZ,
                                                SIGXCPU, SIGVTALRM, SIGPROF};

// Async-signal-safe: unlink and write only.
void cleanUpForEnding() {
    if (gGuardArmed) {
        gGuardArmed = 0;
        ::unlink(gGuardedPath);
    }
    if (const std::sig_atomic_t size = gEndingTextSize; size > 0) {
        gEndingTextSize = 0;
        [[maybe_unused]] const ssize_t wrote =
            ::write(STDERR_FILENO, gEndingText, static_cast<std::size_t>(size));
    }
}

extern "C" void cleanUpAndEnd(int signal) {
    cleanUpForEnding();
    // Ends the program as the signal would have, so the parent sees it.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// exit() from anywhere, such as a display library whose connection went away.
extern "C" void cleanUpAtExit() {
    cleanUpForEnding();
}

// Looked at each time a temporary is guarded, so that a signal whose handling went back to
// the default meanwhile is guarded too; one already ours is left as it is.
void installGuards() {
    static const bool atExit = std::atexit(cleanUpAtExit) == 0;
    (void)atExit;
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // a signal the process ignores (nohup, a background job) stays ignored
        if (previous.sa_handler != SIG_DFL)
            continue;  // ours already, or someone else handles it
        struct sigaction action {};
        action.sa_handler = cleanUpAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void guardTemporary(const std::filesystem::path& path) {
    installGuards();
    gGuardArmed = 0;
    const std::string& text = path.native();
    const std::size_t size = std::min(text.size(), sizeof gGuardedPath - 1);
    std::memcpy(gGuardedPath, text.data(), size);
    gGuardedPath[size] = '\0';
    gGuardArmed = 1;
}

void releaseTemporary() {
    gGuardArmed = 0;
}

void setEndingText(std::string_view text) {
    installGuards();
    gEndingTextSize = 0;
    const std::size_t size = std::min(text.size(), sizeof gEndingText);
    if (size > 0)
        std::memcpy(gEndingText, text.data(), size);
    gEndingTextSize = static_cast<std::sig_atomic_t>(size);
}

namespace {

void writeWhole(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(descriptor, text.data(), text.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

}  // namespace

void writeStandardError(std::string_view text) {
    writeWhole(STDERR_FILENO, text);
}

void writeStandardOutput(std::string_view text) {
    writeWhole(STDOUT_FILENO, text);
}

std::string localeEncoding() {
    // Only the character type is taken from the environment; numbers keep the C locale's
    // decimal point, which the Gerber text and the reports rely on.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string kept = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, ""))
        return "UTF-8";  // a locale that is not installed: the program's own encoding
    const std::string encoding = ::nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, kept.c_str());
    return encoding;
}

std::string fromUtf8(std::string_view utf8, const std::string& encoding) {
    const iconv_t converter = ::iconv_open((encoding + "//TRANSLIT").c_str(), "UTF-8");
    if (converter == iconv_t(-1))
        return std::string(utf8);
    std::string out;
    std::array<char, 256> chunk{};
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* to = chunk.data();
        std::size_t toLeft = chunk.size();
        const std::size_t done = ::iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(chunk.data(), chunk.size() - toLeft);
        if (done != std::size_t(-1) || errno == E2BIG)
            continue;
        if (errno == EILSEQ && inLeft > 0) {
            // Either no UTF-8 at all, passed on as it is, or a character the encoding
            // lacks even by transliteration.
            const auto lead = static_cast<unsigned char>(*in);
            std::size_t length = 1;
            if (lead >= 0xC2 && lead <= 0xF4) {
                length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                for (std::size_t i = 1; i < length; ++i) {
                    if (i >= inLeft || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80)
                        length = 0;
                }
            } else {
                length = 0;
            }
            if (length == 0) {
                out += *in;
                length = 1;
            } else {
                out += '?';
            }
            in += length;
            inLeft -= length;
            continue;
        }
        // EINVAL: a sequence cut off at the end; it is no UTF-8 either.
        out.append(in, inLeft);
        break;
    }
    ::iconv_close(converter);
    return out;
}

void reportBrokenPipesAsErrors() {
    ::signal(SIGPIPE, SIG_IGN);
}

std::error_code makePrivateFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0) {
        return lastError();
    }
    // The umask may have taken bits off 0700 (a umask of 0277 leaves 0500): put them back.
    if (::chmod(path.c_str(), 0700) != 0) {
        return lastError();
    }
    return {};
}

std::filesystem::path homeFolderOfUser() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void adviseLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the block can be advised.
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void* openSystemLibrary(const char* fileName) {
    if (gFaults.noSystemLibraries)
        return nullptr;
    return ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

void* systemLibrarySymbol(void* library, const char* name) {
    return ::dlsym(library, name);
}

#ifdef PLOTWICK_FAULT_INJECTION
void setFaultInjectionForTesting(const FaultInjection& faults) {
    gFaults = faults;
    gFlushesSeen = {};
}

FlushesSeen flushesSeenForTesting() {
    return gFlushesSeen;
}
#endif

}  // namespace plotwick::platform::seam

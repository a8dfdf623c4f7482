// POSIX side of the file-system seam: the project's only POSIX calls live here.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_system_seam.h"

namespace plotwick::platform::seam {
namespace {

FaultInjection gFaults;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

int fd(const WriteHandle& handle) {
    return static_cast<int>(handle.native());
}

// Linux gives up on a chain of links after 40 as well.
constexpr int kMaxLinks = 40;

}  // namespace

WriteHandle& WriteHandle::operator=(WriteHandle&& other) noexcept {
    if (this != &other) {
        if (isOpen()) {
            ::close(static_cast<int>(native_));
        }
        native_ = other.release();
    }
    return *this;
}

WriteHandle::~WriteHandle() {
    if (isOpen()) {
        ::close(static_cast<int>(native_));
    }
}

namespace {

// The names under which Linux shows a process's open descriptors.
bool isDescriptorFolder(const std::filesystem::path& folder) {
    const std::string text = folder.lexically_normal().string();
    if (text == "/dev/fd" || text == "/proc/self/fd" || text == "/proc/thread-self/fd")
        return true;
    // /proc/<pid>/fd
    constexpr std::string_view kProc = "/proc/";
    constexpr std::string_view kFd = "/fd";
    if (!text.starts_with(kProc) || !text.ends_with(kFd) ||
        text.size() <= kProc.size() + kFd.size())
        return false;
    const std::string_view pid(text.data() + kProc.size(), text.size() - kProc.size() - kFd.size());
    return std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDescriptorName(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    return text == "/dev/stdout" || text == "/dev/stderr" || isDescriptorFolder(path.parent_path());
}

std::error_code creationFault() {
    return gFaults.creationError ? std::make_error_code(*gFaults.creationError) : std::error_code{};
}

}  // namespace

ReadHandle& ReadHandle::operator=(ReadHandle&& other) noexcept {
    if (this != &other) {
        if (isOpen()) {
            ::close(static_cast<int>(native_));
        }
        native_ = other.release();
    }
    return *this;
}

ReadHandle::~ReadHandle() {
    if (isOpen()) {
        ::close(static_cast<int>(native_));
    }
}

std::error_code openForReading(const std::filesystem::path& path, ReadHandle& handle,
                               ReadableFile& file) {
    // O_NONBLOCK: opening a FIFO that nobody writes would otherwise wait for a writer. On a
    // regular file it changes nothing.
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (opened < 0) {
        return lastError();
    }
    ReadHandle owned(opened);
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

std::error_code readAt(const ReadHandle& handle, std::uint64_t offset, void* data, std::size_t size,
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

void adviseWillRead(const ReadHandle& handle, std::uint64_t offset, std::uint64_t size) {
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
        if (isDescriptorName(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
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

std::error_code createUnnamed(const std::filesystem::path& folder, WriteHandle& handle) {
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
    handle = WriteHandle(created);
    return {};
#else
    (void)folder;
    (void)handle;
    return std::make_error_code(std::errc::operation_not_supported);
#endif
}

std::error_code nameUnnamed(WriteHandle& handle, const std::filesystem::path& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd(handle));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return lastError();
    return {};
}

std::error_code createExclusive(const std::filesystem::path& path, WriteHandle& handle) {
    if (const std::error_code fault = creationFault())
        return fault;
    // 0666: the kernel takes the umask off, as for any plain creation.
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0) {
        return lastError();
    }
    handle = WriteHandle(created);
    return {};
}

void copyModeAndOwner(const std::filesystem::path& model, WriteHandle& handle) {
    struct stat st {};
    if (::stat(model.c_str(), &st) != 0) {
        return;
    }
    // The owner first: changing it may clear set-id bits that the mode then restores.
    [[maybe_unused]] const int owned = ::fchown(fd(handle), st.st_uid, st.st_gid);
    [[maybe_unused]] const int moded = ::fchmod(fd(handle), st.st_mode & 07777);
}

std::error_code openInPlace(const std::filesystem::path& path, WriteHandle& handle) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return lastError();
    }
    const bool regular = S_ISREG(st.st_mode);
    // O_NONBLOCK so that a FIFO nobody reads fails (ENXIO) instead of hanging.
    const int flags = O_WRONLY | O_CLOEXEC | (regular ? O_TRUNC : O_NONBLOCK);
    const int opened = ::open(path.c_str(), flags);
    if (opened < 0) {
        return lastError();
    }
    handle = WriteHandle(opened);
    if (!regular) {
        const int current = ::fcntl(opened, F_GETFL);
        if (current < 0 || ::fcntl(opened, F_SETFL, current & ~O_NONBLOCK) < 0) {
            const std::error_code error = lastError();
            handle = WriteHandle();
            return error;
        }
    }
    return {};
}

std::error_code standardOutput(WriteHandle& handle) {
    const int copy = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return lastError();
    handle = WriteHandle(copy);
    return {};
}

std::error_code writeAll(WriteHandle& handle, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size;
        if (gFaults.writableBytes) {
            if (*gFaults.writableBytes == 0) {
                return std::make_error_code(std::errc::no_space_on_device);
            }
            chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk, *gFaults.writableBytes));
        }
        const ssize_t written = ::write(fd(handle), data, chunk);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (gFaults.writableBytes) {
            *gFaults.writableBytes -= static_cast<std::uint64_t>(written);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

std::error_code flushToDisk(WriteHandle& handle) {
    if (gFaults.failFlush)
        return std::make_error_code(std::errc::io_error);
    if (gFaults.skipDiskFlush)
        return {};
    while (::fsync(fd(handle)) != 0) {
        if (errno != EINTR)
            return lastError();
    }
    return {};
}

void flushFolder(const std::filesystem::path& folder) {
    if (gFaults.skipDiskFlush)
        return;
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return;
    [[maybe_unused]] const int flushed = ::fsync(opened);
    ::close(opened);
}

std::error_code close(WriteHandle& handle) {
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
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal) {
    if (gGuardArmed)
        ::unlink(gGuardedPath);
    // Ends the program as the signal would have, so the parent sees it.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installGuards() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : kEndingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // a signal the process ignores (nohup, a background job) stays ignored
        if (previous.sa_handler != SIG_DFL)
            continue;  // someone else handles it
        struct sigaction action {};
        action.sa_handler = removeTemporaryAndEnd;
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

void setFaultInjectionForTesting(const FaultInjection& faults) {
    gFaults = faults;
}

}  // namespace plotwick::platform::seam

#pragma once

// Failures that tests inject below the portable code, as a full disk or a read-only folder
// would cause them. Only the tests' and benchmarks' copy of the file-system seam has them:
// the programs the user runs are built without, and cannot be switched into a fault.

#include <cstdint>
#include <optional>
#include <system_error>

namespace plotwick::platform::seam {

struct FaultInjection {
    // After this many more bytes every write fails with "no space left on device".
    std::optional<std::uint64_t> writableBytes;
    bool failClose = false;
    bool failReplace = false;
    bool failFlush = false;
    // Handing the written slices to the disk on the way fails, as a disk that stops taking
    // writes makes it fail.
    bool failWriteBack = false;
    // Every creation of a new file fails with this error: EACCES as in a folder that takes
    // no new file, ENOSPC as on a file system without a free inode.
    std::optional<std::errc> creationError;
    // As on a file system without unnamed files, or without a rename that refuses to
    // replace, or without hard links either.
    bool noUnnamedFiles = false;
    bool noRenameNoReplace = false;
    bool noHardLinks = false;
    // flushToDisk, flushFolder and the write-back do nothing: the benchmark measures what
    // they cost.
    bool skipDiskFlush = false;
    // No library of the system can be opened, as where a picture's decoder is not installed.
    bool noSystemLibraries = false;
    // As on a system without the kernel's submission ring (a kernel built without it, a
    // container that forbids it): every flush blocks.
    bool noRing = false;
};

// The default is no fault at all. It also starts the flushes seen afresh.
void setFaultInjectionForTesting(const FaultInjection& faults);

// The flushes that reached the disk since the last setFaultInjectionForTesting, and how.
struct FlushesSeen {
    int files = 0;        // flushToDisk's fsyncs that succeeded
    int folders = 0;      // flushFolder's
    int throughRing = 0;  // of both, those that went through the ring
    // True while a flush through the ring calls its caller back.
    bool waitingNow = false;
};

FlushesSeen flushesSeenForTesting();

}  // namespace plotwick::platform::seam

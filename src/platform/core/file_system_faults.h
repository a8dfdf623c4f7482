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
};

// The default is no fault at all.
void setFaultInjectionForTesting(const FaultInjection& faults);

}  // namespace plotwick::platform::seam

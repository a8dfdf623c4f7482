#pragma once

// Whether this machine gives a process the kernel's submission ring (io_uring), asked of the
// kernel itself rather than through the library the program uses: a kernel may be built
// without it, and a container may forbid it.

#include <linux/io_uring.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plotwick::testsupport {

inline bool ringOnThisMachine() {
    io_uring_params params{};
    const long ring = ::syscall(__NR_io_uring_setup, 2, &params);
    if (ring < 0)
        return false;
    ::close(static_cast<int>(ring));
    return true;
}

}  // namespace plotwick::testsupport

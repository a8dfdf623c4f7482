#pragma once

// The seam's flush that does not block: the fsync goes to the kernel through its submission
// ring (io_uring), and the caller looks at its own work between short waits for the answer.
// Only the seam's POSIX side includes this.

#include <functional>
#include <optional>
#include <system_error>

namespace plotwick::platform::seam {

// Flushes `descriptor` to the disk through the ring, calling `whileWaiting` once the flush
// is on its way and again after each wait of a couple of milliseconds until it is done.
// Returns the flush's own result (an error as fsync would give it), or nothing where the
// system has no ring to give (an old kernel, a container that forbids it, too little locked
// memory) or its ring cannot flush: the caller then flushes the blocking way.
std::optional<std::error_code> flushThroughRing(int descriptor,
                                                const std::function<void()>& whileWaiting);

}  // namespace plotwick::platform::seam

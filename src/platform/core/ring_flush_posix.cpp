// The flush through the kernel's submission ring: one fsync request, then short waits for its
// answer with the caller's own work between them, on the caller's thread alone.

#include "platform/core/ring_flush_posix.h"

#include <liburing.h>

#include <cerrno>

namespace plotwick::platform::seam {
namespace {

// As long as the window waits between two looks at its events while it writes, so that it
// answers as fast during the flush as before it.
constexpr long kWaitNanoseconds = 2'000'000;

// Room for the flush and for the timeout that older kernels put beside a timed wait.
constexpr unsigned kRingEntries = 2;

// A ring of the kernel's, given back however the flush ends. A flush still on its way then
// finishes in the kernel, which holds the file meanwhile.
class Ring {
  public:
    Ring() : error_(io_uring_queue_init(kRingEntries, &ring_, 0)) {}
    ~Ring() {
        if (error_ == 0)
            io_uring_queue_exit(&ring_);
    }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    bool isOpen() const { return error_ == 0; }

    // Hands the fsync of `descriptor` to the kernel; false when it would not take it.
    bool submitFlush(int descriptor) {
        io_uring_sqe* request = io_uring_get_sqe(&ring_);
        if (request == nullptr)
            return false;
        io_uring_prep_fsync(request, descriptor, 0);
        return io_uring_submit(&ring_) == 1;
    }

    // Waits up to kWaitNanoseconds for the answer: fsync's result as a negative errno, or 0;
    // nothing while it has not come yet.
    std::optional<int> awaitAnswer(bool& broken) {
        __kernel_timespec wait{};
        wait.tv_nsec = kWaitNanoseconds;
        io_uring_cqe* answer = nullptr;
        const int waited = io_uring_wait_cqe_timeout(&ring_, &answer, &wait);
        if (waited == -ETIME || waited == -EINTR)
            return std::nullopt;
        if (waited < 0) {
            broken = true;
            return std::nullopt;
        }
        const int result = answer->res;
        io_uring_cqe_seen(&ring_, answer);
        return result;
    }

  private:
    io_uring ring_{};
    int error_;
};

}  // namespace

std::optional<std::error_code> flushThroughRing(int descriptor,
                                                const std::function<void()>& whileWaiting) {
    Ring ring;
    if (!ring.isOpen() || !ring.submitFlush(descriptor))
        return std::nullopt;
    bool broken = false;
    std::optional<int> answer;
    while (!answer && !broken) {
        whileWaiting();
        answer = ring.awaitAnswer(broken);
    }
    // A ring that cannot wait any more leaves the flush to the blocking call, which waits for
    // the one on its way too. A ring without the flush request answers EINVAL (kernels before
    // 5.1) or EOPNOTSUPP, and an interrupted one EINTR, which the blocking call retries.
    if (broken || *answer == -EINVAL || *answer == -EOPNOTSUPP || *answer == -EINTR)
        return std::nullopt;
    if (*answer < 0)
        return std::error_code(-*answer, std::generic_category());
    return std::error_code();
}

}  // namespace plotwick::platform::seam

#pragma once

// Runs a check as a user for whom file modes are a barrier, whoever runs the tests: CI runs
// as root, for whom they are none. The check runs in a child process that gives up root
// (fork, then setgroups, setgid and setuid to the user "nobody") and reports through its exit
// status.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace plotwick::testsupport {

inline constexpr uid_t kUnprivilegedUser = 65534;  // nobody
inline constexpr gid_t kUnprivilegedGroup = 65534;

// True when `check` returned true in a child process without privileges. The child may use
// only what it is given; it ends with _exit so that no test machinery runs twice.
inline bool holdsUnprivileged(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Root's own supplementary groups go too, or the child would still be of group 0.
        const bool dropped = (::getuid() != 0) ||
                             (::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedGroup) == 0 &&
                              ::setuid(kUnprivilegedUser) == 0);
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plotwick::testsupport

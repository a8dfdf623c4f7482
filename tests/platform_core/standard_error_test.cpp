// Whether standard error is a terminal, asked with a terminal, a file and a pipe in its place.

#include <gtest/gtest.h>

#include "platform/core/file_system_seam.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace plotwick::platform::seam {
namespace {

// Puts `fd` in place of standard error for its lifetime.
class StandardErrorAs {
  public:
    explicit StandardErrorAs(int fd) : saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        ::dup2(fd, STDERR_FILENO);
    }
    ~StandardErrorAs() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorAs(const StandardErrorAs&) = delete;
    StandardErrorAs& operator=(const StandardErrorAs&) = delete;

  private:
    int saved_;
};

TEST(StandardError, IsATerminalOnlyWhenItIsOne) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    {
        StandardErrorAs redirected(terminal);
        EXPECT_TRUE(standardErrorIsTerminal());
    }

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    {
        StandardErrorAs redirected(pipe[1]);
        EXPECT_FALSE(standardErrorIsTerminal());
    }

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        StandardErrorAs redirected(::fileno(file));
        EXPECT_FALSE(standardErrorIsTerminal());
    }
    std::fclose(file);
    for (const int fd : {master, terminal, pipe[0], pipe[1]})
        ::close(fd);
}

}  // namespace
}  // namespace plotwick::platform::seam
#endif

// Runs part of a test as a user without privileges, so file permissions apply to it as they
// do to a player, also when the tests run as root (as in CI).
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testing_support {

inline constexpr uid_t kNobody = 65534;  // the unprivileged user and group of Debian

// Runs `body` in a forked child; as root the child first becomes "nobody". The child's
// failed expectations fail the calling test (they are printed by the child). Whatever the
// body needs to reach must be open to that user.
inline void runUnprivileged(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            std::fprintf(stderr, "could not drop root in the test's child\n");
            ::_exit(2);
        }
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged part failed (status " << status << ")";
}

}  // namespace testing_support

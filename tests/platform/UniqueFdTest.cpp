#include "platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace kestor;

namespace {

// Whether `fd` still names an open descriptor of this process.
bool IsOpenDescriptor(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int OpenNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

TEST(UniqueFd, ClosesWhenItGoesOutOfScope) {
    int fd = OpenNull();
    ASSERT_GE(fd, 0);
    { UniqueFd owner(fd); }
    EXPECT_FALSE(IsOpenDescriptor(fd));
}

// A moved-from owner must not close what it handed over, and the receiving
// owner must close what it held before.
TEST(UniqueFd, MovingHandsTheDescriptorOver) {
    int first = OpenNull();
    int second = OpenNull();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    UniqueFd target(second);
    {
        UniqueFd source(first);
        target = std::move(source);
        EXPECT_FALSE(source.IsOpen());
        EXPECT_FALSE(IsOpenDescriptor(second));
    }
    EXPECT_TRUE(IsOpenDescriptor(first));
    EXPECT_EQ(target.Get(), first);

    UniqueFd constructed(std::move(target));
    EXPECT_FALSE(target.IsOpen());
    EXPECT_EQ(constructed.Get(), first);
}

TEST(UniqueFd, CloseReportsWhatCloseSaid) {
    UniqueFd open(OpenNull());
    ASSERT_TRUE(open.IsOpen());
    const int fd = open.Get();
    EXPECT_TRUE(open.Close());
    EXPECT_FALSE(open.IsOpen());
    EXPECT_FALSE(IsOpenDescriptor(fd));
    EXPECT_TRUE(open.Close()) << "closing a closed owner is no failure";

    // A descriptor closed behind the owner's back: close() fails with EBADF.
    UniqueFd stale(OpenNull());
    ASSERT_EQ(::close(stale.Get()), 0);
    EXPECT_FALSE(stale.Close());
}

TEST(UniqueFd, ReleaseLeavesTheDescriptorOpen) {
    int fd = -1;
    {
        UniqueFd owner(OpenNull());
        fd = owner.Release();
        EXPECT_FALSE(owner.IsOpen());
    }
    EXPECT_TRUE(IsOpenDescriptor(fd));
    ::close(fd);
}

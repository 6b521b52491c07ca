/*
 * Checks RetryOnEintr, which repeats a call while it returns -1 with errno EINTR and returns the
 * first other result. Each case lists the answers a fake call gives in turn and how many calls
 * should happen. If the retry asks for more answers than listed, at() throws.
 */
#include "platform/RetryOnEintr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace kestor;

namespace {

// What one call of a system call returns: a result and the errno it leaves.
struct Answer {
    long Result;
    int Errno;
};

struct RetryCase {
    const char* Name;
    std::vector<Answer> Answers;
    long Expected;
    size_t Calls;
};

class RetryOnEintrTest : public ::testing::TestWithParam<RetryCase> {};

} // namespace

TEST_P(RetryOnEintrTest, RepeatsOnlyCallsASignalCutShort) {
    const RetryCase& c = GetParam();
    size_t calls = 0;
    // Sets errno before returning, as a system call does, so the retry can inspect it right after
    // each call.
    long result = RetryOnEintr([&] {
        const Answer& answer = c.Answers.at(calls++);
        errno = answer.Errno;
        return answer.Result;
    });
    EXPECT_EQ(result, c.Expected);
    EXPECT_EQ(calls, c.Calls);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RetryOnEintrTest,
    ::testing::Values(RetryCase{"AtOnce", {{7, 0}}, 7, 1},
                      RetryCase{"ZeroIsAnAnswer", {{0, EINTR}}, 0, 1},
                      RetryCase{"AfterTwoInterruptions", {{-1, EINTR}, {-1, EINTR}, {3, 0}}, 3, 3},
                      RetryCase{"OtherFailureAtOnce", {{-1, EIO}}, -1, 1},
                      RetryCase{"OtherFailureAfterInterruption", {{-1, EINTR}, {-1, EBADF}}, -1, 2},
                      // Another negative result is no interrupted call.
                      RetryCase{"OtherNegative", {{-2, EINTR}}, -2, 1}),
    [](const ::testing::TestParamInfo<RetryCase>& param) { return param.param.Name; });

/*
 * Exercises Status and Result<T>. A Status is either Ok or a FailureCode with text, and converts
 * to true only when Ok. A Result holds either a value or such a failure and can be passed on as a
 * Status through AsStatus. Helpers return MakeFailure directly from functions declared to return
 * Status or Result, so it must convert to both.
 */
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kestor;

namespace {

// Fails with the given code and text only when works is false.
Status Step(bool works, FailureCode code, const std::string& text) {
    if (!works) return MakeFailure(code, text);
    return Status::Ok();
}

// Both a failure and a unique_ptr convert into the Result; for example -2 gives Invalid with the
// text "negative: -2".
Result<std::unique_ptr<int>> Make(int value) {
    if (value < 0) return MakeFailure(FailureCode::Invalid, "negative: " + std::to_string(value));
    return std::make_unique<int>(value);
}

// Two steps, the second skipped when the first fails: the failure that stopped
// the run is the one the caller sees.
Status TwoSteps(bool first, bool second) {
    // The if-initializer scopes s to the check, and returning it at once means the second step
    // never runs, so {false, false} reports NotFound with "first".
    if (Status s = Step(first, FailureCode::NotFound, "first"); !s) return s;
    return Step(second, FailureCode::Unwritable, "second");
}

TEST(FailureTest, StatusCarriesTheFailureThatStoppedARun) {
    struct Case {
        bool first, second;
        bool ok;
        FailureCode code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {true, true, true, FailureCode::Internal, ""},
        {false, true, false, FailureCode::NotFound, "first"},
        {true, false, false, FailureCode::Unwritable, "second"},
        {false, false, false, FailureCode::NotFound, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        Status status = TwoSteps(c.first, c.second);
        ASSERT_EQ(status.IsOk(), c.ok);
        // The explicit bool conversion must agree with IsOk in every case.
        ASSERT_EQ(static_cast<bool>(status), c.ok);
        if (c.ok) continue;
        EXPECT_EQ(status.Code(), c.code);
        EXPECT_EQ(status.Text(), c.text);
    }
}

TEST(FailureTest, ResultHoldsAValueOrAFailure) {
    Result<std::unique_ptr<int>> made = Make(7);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.AsStatus().IsOk());
    // A move-only value leaves the result whole.
    std::unique_ptr<int> value = std::move(made).Value();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);

    Result<std::unique_ptr<int>> refused = Make(-2);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Code(), FailureCode::Invalid);
    EXPECT_EQ(refused.Text(), "negative: -2");
    // Passing the failure on as a Status keeps both its code and its text.
    Status handedOn = refused.AsStatus();
    ASSERT_FALSE(handedOn);
    EXPECT_EQ(handedOn.Code(), FailureCode::Invalid);
    EXPECT_EQ(handedOn.Text(), "negative: -2");
}

TEST(FailureTest, AResultOfTextIsNotMistakenForItsFailure) {
    // A string value and a failure's text are both strings: the value must stay a value.
    Result<std::string> text = std::string("plain text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text.Value(), "plain text");
    // Built from MakeFailure, the same string-valued Result must be a failure.
    Result<std::string> failed = MakeFailure(FailureCode::Cancelled, "stopped");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Code(), FailureCode::Cancelled);
}

} // namespace

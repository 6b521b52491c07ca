#pragma once
// The one way core code reports that something did not work: a `Failure`
// carrying a code a caller can act on and the text the user will read.
//
// `Status` is the result of an operation that returns nothing else; `Result<T>`
// returns a value or a failure. Both are [[nodiscard]]: a failure cannot be
// dropped without the compiler noticing, and a caller that really means to go
// on regardless says so with `.Ignore()`.
//
// The engine, the data library and the zip and FTP results keep the codes
// their callers and files rely on; they are converted to a Failure where core
// code calls them.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kestor {

enum class FailureCode {
    NotFound,   // a file, folder or item that is not there
    Unreadable, // there, but it cannot be read or decoded
    Unwritable, // cannot be created, written or removed
    Invalid,    // bad input: a setting, a name, a file's contents
    Refused,    // not done on purpose, to keep the user's data safe
    Cancelled,  // the user asked to stop
    Network,    // a server or the connection to it
    Internal,   // a fault of ours, or of a library we use
};

struct Failure {
    FailureCode Code = FailureCode::Internal;
    std::string Text; // for the user: what failed and, where known, why
};

inline Failure MakeFailure(FailureCode code, std::string text) {
    return Failure{code, std::move(text)};
}

class [[nodiscard]] Status {
public:
    Status() = default; // success
    Status(Failure failure) : failure_(std::move(failure)) {}

    static Status Ok() { return Status(); }

    bool IsOk() const { return !failure_; }
    explicit operator bool() const { return IsOk(); }

    // Only on a failed status.
    const Failure& Error() const {
        assert(failure_);
        return *failure_;
    }
    FailureCode Code() const { return Error().Code; }
    const std::string& Text() const { return Error().Text; }

    // Going on regardless, on purpose.
    void Ignore() const {}

private:
    std::optional<Failure> failure_;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool IsOk() const { return state_.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    // Only on a successful result.
    T& Value() & {
        assert(IsOk());
        return std::get<0>(state_);
    }
    const T& Value() const& {
        assert(IsOk());
        return std::get<0>(state_);
    }
    T&& Value() && {
        assert(IsOk());
        return std::get<0>(std::move(state_));
    }

    // Only on a failed result.
    const Failure& Error() const {
        assert(!IsOk());
        return std::get<1>(state_);
    }
    FailureCode Code() const { return Error().Code; }
    const std::string& Text() const { return Error().Text; }

    // The failure as a Status, to hand on from a function returning Status.
    Status AsStatus() const { return IsOk() ? Status() : Status(Error()); }

    void Ignore() const {}

private:
    std::variant<T, Failure> state_;
};

} // namespace kestor

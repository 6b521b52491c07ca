#pragma once
// The per-file progress of an upload: the percent, shown only when the whole
// number changes, and the transfer rate, at most about once a second.

#include "publish/FtpTransferObserver.h"

#include <cstdint>
#include <string>

namespace kestor {

class FtpProgressMeter {
public:
    // A new file of `length` bytes, stored as `remoteName`, starts at `nowMs`.
    void StartFile(std::uint64_t length, const std::string& remoteName, std::int64_t nowMs);
    // `bytes` more of the file were sent; reports what changed.
    void Add(std::uint64_t bytes, std::int64_t nowMs, IFtpTransferObserver& observer);

    // The rate text for a rate in bytes per millisecond.
    static std::string RateText(double bytesPerMs);

private:
    int PercentDone() const;

    std::uint64_t length_ = 0;
    std::uint64_t total_ = 0;
    std::string remoteName_;
    int lastPercent_ = -1;
    std::int64_t lastRateTime_ = 0;
    std::uint64_t lastRateTotal_ = 0;
};

} // namespace kestor

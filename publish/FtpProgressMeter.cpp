/*
 * Turns one file's upload into observer calls: StartFile resets the counters for each file, and
 * Add, called for each block sent, reports the percent when its whole number changes and the rate
 * once more than a second has passed since the last rate.
 */
#include "publish/FtpProgressMeter.h"

#include "publish/FtpMessages.h"

#include <cstdio>

namespace kestor {

namespace {

constexpr std::int64_t kRateIntervalMs = 1000;

std::string FormatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void FtpProgressMeter::StartFile(std::uint64_t length, const std::string& remoteName,
                                 std::int64_t nowMs) {
    length_ = length;
    total_ = 0;
    remoteName_ = remoteName;
    // -1 is never a percent, so the first Add always reports one, even 0.
    lastPercent_ = -1;
    lastRateTime_ = nowMs;
    lastRateTotal_ = 0;
}

void FtpProgressMeter::Add(std::uint64_t bytes, std::int64_t nowMs,
                           IFtpTransferObserver& observer) {
    total_ += bytes;
    int percent = PercentDone();
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        observer.OnProgress(percent, FormatMessageText(FtpString(kIdsPercentCompleted),
                                                       {std::to_string(percent), remoteName_}));
    }
    std::int64_t elapsed = nowMs - lastRateTime_;
    if (elapsed <= kRateIntervalMs) return;
    // Bytes per millisecond since the last rate report: 300000 bytes over 1200 ms gives 250, shown
    // as "250 KB/Sec".
    double rate = static_cast<double>(total_ - lastRateTotal_) / static_cast<double>(elapsed);
    observer.OnRate(RateText(rate));
    lastRateTime_ = nowMs;
    lastRateTotal_ = total_;
}

std::string FtpProgressMeter::RateText(double bytesPerMs) {
    // Below one byte per millisecond the value times 1024 goes in the bytes text: 0.5 gives "512
    // Bytes/Sec", while 2.5 gives "2.50 KB/Sec".
    if (bytesPerMs < 1)
        return FormatMessageText(FtpString(kIdsBytesPerSecond),
                                 {FormatNumber("%0.0f", bytesPerMs * 1024)});
    const char* format = bytesPerMs < 10 ? "%0.2f" : "%0.0f";
    return FormatMessageText(FtpString(kIdsKilobytesPerSecond), {FormatNumber(format, bytesPerMs)});
}

int FtpProgressMeter::PercentDone() const {
    // A file that grew while it was read would pass 100, and one that was
    // empty when opened has no length to divide by.
    if (length_ == 0 || total_ >= length_) return 100;
    // Example: 999 of 2000 bytes gives 49; the percent rounds down.
    return static_cast<int>(total_ * 100 / length_);
}

} // namespace kestor

#pragma once
// The progress bar kestor-cli draws on a terminal: "[#####     ]".

#include <algorithm>
#include <string>

namespace kestor {

inline std::string ProgressBar(int percent) {
    constexpr int kWidth = 30;
    int filled = std::clamp(percent, 0, 100) * kWidth / 100;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kWidth - filled), ' ') + "]";
}

} // namespace kestor

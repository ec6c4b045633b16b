// The save the crash writer grows, step by step, and how a reader checks that a reloaded save
// is one whole step: "n" = N, "step{i}" holds StepHistory(i) for every i < N and nothing
// beyond, and "last" names step N-1. A torn or half-applied sync breaks one of these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crashwriter {

inline const char* CountKey = "n";
inline const char* LastKey = "last";

inline std::string StepKey(int32_t i) {
    return "step" + std::to_string(i);
}

inline std::vector<int32_t> StepHistory(int32_t i) {
    std::vector<int32_t> h(size_t(1 + i % 40));
    for (size_t j = 0; j < h.size(); ++j)
        h[j] = int32_t(i * 131 + int32_t(j) * 7);
    return h;
}

inline std::string LastText(int32_t n) {
    return "completed step " + std::to_string(n - 1);
}

} // namespace crashwriter

#include "platform/vision/HammingMatcher.h"

#include <algorithm>
#include <cstring>

namespace plat::ar {

namespace {

constexpr int kWords = HammingMatcher::kBytes / 8;

// One query row against every trained row, keeping the k best in `best` (distance, row),
// nearest first. Built twice: with the bit-count instruction and without, chosen at start.
__attribute__((target_clones("popcnt", "default"))) void
Nearest(const uint64_t* query, const uint64_t* train, int rows, int k, std::pair<int, int>* best) {
    const uint64_t q0 = query[0], q1 = query[1], q2 = query[2], q3 = query[3];
    int filled = 0;
    int worst = 257; // beyond any distance of 256 bits
    for (int r = 0; r < rows; ++r, train += kWords) {
        const int d = __builtin_popcountll(q0 ^ train[0]) + __builtin_popcountll(q1 ^ train[1]) +
                      __builtin_popcountll(q2 ^ train[2]) + __builtin_popcountll(q3 ^ train[3]);
        if (d >= worst && filled == k)
            continue;
        int at = filled < k ? filled++ : k - 1;
        while (at > 0 && best[at - 1].first > d) {
            best[at] = best[at - 1];
            --at;
        }
        best[at] = {d, r};
        if (filled == k)
            worst = best[k - 1].first;
    }
}

} // namespace

void HammingMatcher::Add(const cv::Mat& descriptors) {
    const int image = images++;
    if (descriptors.empty() || descriptors.type() != CV_8U || descriptors.cols != kBytes)
        return;
    for (int r = 0; r < descriptors.rows; ++r) {
        uint64_t words[kWords];
        std::memcpy(words, descriptors.ptr(r), kBytes);
        bits.insert(bits.end(), words, words + kWords);
        rows.push_back({image, r});
    }
}

void HammingMatcher::Clear() {
    bits.clear();
    rows.clear();
    images = 0;
}

std::vector<std::vector<cv::DMatch>> HammingMatcher::Knn(const cv::Mat& query, int k) const {
    std::vector<std::vector<cv::DMatch>> out(size_t(std::max(query.rows, 0)));
    if (k <= 0 || rows.empty() || query.type() != CV_8U || query.cols != kBytes)
        return out;
    k = std::min(k, int(rows.size()));
    // Query rows are independent: spread them over OpenCV's worker threads, as its own
    // brute-force matcher does.
    cv::parallel_for_(cv::Range(0, query.rows), [&](const cv::Range& range) {
        std::vector<std::pair<int, int>> best(static_cast<size_t>(k));
        for (int q = range.start; q < range.end; ++q) {
            uint64_t words[kWords];
            std::memcpy(words, query.ptr(q), kBytes);
            Nearest(words, bits.data(), int(rows.size()), k, best.data());
            auto& matches = out[size_t(q)];
            matches.reserve(size_t(k));
            for (const auto& [d, r] : best)
                matches.emplace_back(q, rows[size_t(r)].index, rows[size_t(r)].image, float(d));
        }
    });
    return out;
}

} // namespace plat::ar

// Nearest binary descriptors by Hamming distance, for ORB's 32-byte rows: the few best rows
// of the trained sets for each query row, exactly as a brute-force matcher finds them.
//
// Matching a frame against every card is most of a detection's time, and a general matcher
// spends it on a call per pair of rows; this one walks the rows of 256 bits directly with
// the processor's bit count where it has one.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

namespace plat::ar {

class HammingMatcher {
public:
    static constexpr int kBytes = 32;

    // Adds one set of descriptors (CV_8U, 32 bytes a row); its matches carry its index as
    // imgIdx and the row as trainIdx.
    void Add(const cv::Mat& descriptors);
    void Clear();
    bool Empty() const { return rows.empty(); }

    // The k nearest trained rows for each row of `query`, nearest first (ties by the order
    // of adding). Rows of another width are not matched.
    std::vector<std::vector<cv::DMatch>> Knn(const cv::Mat& query, int k) const;

private:
    struct Row {
        int image, index;
    };
    std::vector<uint64_t> bits; // 4 words a row, all sets one after another
    std::vector<Row> rows;
    int images = 0;
};

} // namespace plat::ar

// The tracker's own nearest-descriptor search against OpenCV's brute-force matcher.
#include "platform/vision/HammingMatcher.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace {

cv::Mat RandomRows(int rows, uint64_t seed) {
    cv::Mat m(rows, plat::ar::HammingMatcher::kBytes, CV_8U);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// Each row of `of` with a few of its bits flipped: near matches, as a card's corners give.
cv::Mat Near(const cv::Mat& of, int bits, uint64_t seed) {
    cv::Mat m = of.clone();
    cv::RNG rng(seed);
    for (int r = 0; r < m.rows; ++r)
        for (int b = 0; b < bits; ++b)
            m.at<uint8_t>(r, rng.uniform(0, m.cols)) ^= uint8_t(1u << rng.uniform(0, 8));
    return m;
}

TEST(HammingMatcher, FindsTheSameNearestRowsAsABruteForceMatcher) {
    const std::vector<cv::Mat> sets = {RandomRows(700, 1), RandomRows(450, 2), RandomRows(5, 3)};
    cv::Mat query;
    cv::vconcat(
        std::vector<cv::Mat>{RandomRows(120, 4), Near(sets[1].rowRange(0, 80), 6, 5), sets[2]},
        query);
    plat::ar::HammingMatcher ours;
    auto reference = cv::BFMatcher::create(cv::NORM_HAMMING);
    for (const auto& s : sets) {
        ours.Add(s);
        reference->add(std::vector<cv::Mat>{s});
    }
    reference->train();

    for (int k : {1, 4}) {
        std::vector<std::vector<cv::DMatch>> expected;
        reference->knnMatch(query, expected, k);
        const auto got = ours.Knn(query, k);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t q = 0; q < got.size(); ++q) {
            ASSERT_EQ(got[q].size(), expected[q].size()) << "query " << q;
            for (size_t i = 0; i < got[q].size(); ++i) {
                const cv::DMatch& m = got[q][i];
                EXPECT_EQ(m.queryIdx, int(q));
                // Equal distances may come in another order: the distances must agree, and
                // each row named must be at the distance given.
                EXPECT_EQ(m.distance, expected[q][i].distance) << "query " << q << " rank " << i;
                ASSERT_GE(m.imgIdx, 0);
                ASSERT_LT(m.imgIdx, int(sets.size()));
                EXPECT_EQ(cv::norm(query.row(int(q)), sets[size_t(m.imgIdx)].row(m.trainIdx),
                                   cv::NORM_HAMMING),
                          m.distance);
            }
        }
    }
    // The flipped copies find their own rows, the exact copies theirs at no distance.
    const auto got = ours.Knn(query, 1);
    EXPECT_EQ(got[120][0].imgIdx, 1);
    EXPECT_EQ(got[120][0].trainIdx, 0);
    EXPECT_EQ(got[201][0].imgIdx, 2);
    EXPECT_EQ(got[201][0].trainIdx, 1);
    EXPECT_EQ(got[201][0].distance, 0);
}

TEST(HammingMatcher, AsksForMoreRowsThanThereAreOrRowsOfAnotherKind) {
    plat::ar::HammingMatcher matcher;
    const auto none = matcher.Knn(RandomRows(2, 6), 2); // nothing added yet
    ASSERT_EQ(none.size(), 2u);
    EXPECT_TRUE(none[0].empty() && none[1].empty());
    matcher.Add(RandomRows(3, 7));
    matcher.Add(cv::Mat(2, 16, CV_8U, cv::Scalar(0))); // not ORB's width: left out
    const auto all = matcher.Knn(RandomRows(1, 8), 10);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(all[0].size(), 3u);
    EXPECT_LE(all[0][0].distance, all[0][1].distance);
    EXPECT_LE(all[0][1].distance, all[0][2].distance);
    const auto wide = matcher.Knn(cv::Mat(1, 64, CV_8U, cv::Scalar(0)), 2);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_TRUE(wide[0].empty());
}

} // namespace

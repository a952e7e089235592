/*
 * Feeds hand-built word arrays to the icon picker. An image is its width, its height, then one
 * word per pixel, and several images may follow one another. The helpers build such arrays, and
 * the test checks which image is chosen for a wanted size and that malformed data yields nothing.
 */
#include "Platform/X11/NetWmIcon.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vl;

namespace {
std::vector<std::uint32_t> image(std::uint32_t w, std::uint32_t h, std::uint32_t fill) {
    std::vector<std::uint32_t> words{w, h};
    words.insert(words.end(), std::size_t(w) * h, fill);
    return words;
}
std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(NetWmIcon, PicksTheNearestSizeAndRefusesWhatTheDataDoesNotHold) {
    const auto two = image(16, 16, 1) + image(48, 48, 2) + image(128, 128, 3);
    // For 32, the 16 and 48 images are equally far off; 48 wins because it need not be enlarged.
    auto picked = x11::pickNetWmIcon(two.data(), two.size(), 32);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width, 48);
    EXPECT_EQ(picked->argb.front(), 2u);
    picked = x11::pickNetWmIcon(two.data(), two.size(), 256);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width, 128) << "the largest when none is big enough";

    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
    };
    // In the last row 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits and would seem to
    // fit the one pixel word present.
    const Case broken[] = {
        {"empty", {}},
        {"header only", {16, 16}},
        {"claims more pixels than there are", {16, 16, 1, 2, 3}},
        {"zero width", {0, 16}},
        {"over the size cap", image(600, 1, 7)},
        {"sizes that overflow 32 bits", {0x10000, 0x10000, 1}},
    };
    for (const Case& c : broken)
        EXPECT_FALSE(x11::pickNetWmIcon(c.words.data(), c.words.size(), 32)) << c.name;

    // A sound image followed by a lying one: the sound one is kept.
    const auto mixed = image(16, 16, 9) + std::vector<std::uint32_t>{64, 64, 1};
    picked = x11::pickNetWmIcon(mixed.data(), mixed.size(), 64);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->width, 16);
}

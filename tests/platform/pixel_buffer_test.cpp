// The pixel store's memory: pixels that are meant to start black do, whether the memory is fresh
// from the kernel or held other pixels before, on both sides of the size where stores are mapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/core_inspection.h"

namespace {

using win32::core::PixelBuffer;

bool AllAre(const std::uint32_t* first, const std::uint32_t* last, std::uint32_t value) {
    return std::all_of(first, last, [value](std::uint32_t p) { return p == value; });
}

constexpr std::size_t kSizes[] = {1000, 400000, 1000000};  // 4 KB, just below and above 2 MB

TEST(PixelBuffer, PixelsMeantToBeBlackAreBlackWhateverTheMemoryHeldBefore) {
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        PixelBuffer p(n, 0);
        EXPECT_TRUE(AllAre(p.begin(), p.end(), 0));
        p.assign(n, 0xABCDEF);
        p.assign(n, 0);
        EXPECT_TRUE(AllAre(p.begin(), p.end(), 0)) << "assign over used memory";
        p.assign(n, 0xABCDEF);
        p.resize(n / 2);
        p.resize(n);
        EXPECT_TRUE(AllAre(p.begin(), p.begin() + n / 2, 0xABCDEF));
        EXPECT_TRUE(AllAre(p.begin() + n / 2, p.end(), 0)) << "regrown within the memory held";
        p.resize(3 * n);
        ASSERT_EQ(p.size(), 3 * n);
        EXPECT_TRUE(AllAre(p.begin(), p.begin() + n / 2, 0xABCDEF));
        EXPECT_TRUE(AllAre(p.begin() + n / 2, p.end(), 0)) << "grown into new memory";
    }
}

// A large store given back is kept for the next one of about its size, which must not show what
// the last one held.
TEST(PixelBuffer, AStoreInTheMemoryOfOneGivenBackStartsBlack) {
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        for (std::size_t next : {n, n - n / 8, n + 1}) {
            {
                PixelBuffer given(n, 0xABCDEF);
            }
            PixelBuffer black(next, 0);
            EXPECT_TRUE(AllAre(black.begin(), black.end(), 0)) << next;
            PixelBuffer grown;
            grown.resize(next);
            EXPECT_TRUE(AllAre(grown.begin(), grown.end(), 0)) << next;
        }
    }
}

TEST(PixelBuffer, ACopyHoldsPixelsOfItsOwn) {
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        PixelBuffer original(n, 7);
        PixelBuffer copy = original;
        copy[n - 1] = 8;
        EXPECT_EQ(original[n - 1], 7u);
        EXPECT_FALSE(copy == original);
        original = copy;
        EXPECT_TRUE(copy == original);
        EXPECT_NE(copy.data(), original.data());
    }
}

}  // namespace

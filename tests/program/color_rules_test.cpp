// The per-pixel arithmetic, case by case.
#include <gtest/gtest.h>

#include "imaging/color_rules.h"

namespace {

// Red sits in the low byte, so Rgb(0x56, 0x34, 0x12) is 0x123456.
constexpr std::int32_t Rgb(int r, int g, int b) { return PackColor(r, g, b); }
constexpr std::int32_t kInvalid = -1;  // CLR_INVALID as the operations hold it

TEST(ColorRules, ChannelsSplitAndPackAgain) {
    std::int32_t c = 0x123456;
    EXPECT_EQ(RedOf(c), 0x56);
    EXPECT_EQ(GreenOf(c), 0x34);
    EXPECT_EQ(BlueOf(c), 0x12);
    EXPECT_EQ(PackColor(0x56, 0x34, 0x12), c);
}

// These values matter wherever a rule sums neighbours: one read outside the bitmap takes 1 from
// the red sum and leaves green and blue alone.
TEST(ColorRules, AReadOutsideEntersAsRedMinusOne) {
    EXPECT_EQ(RedOf(kInvalid), -1);
    EXPECT_EQ(GreenOf(kInvalid), 0);
    EXPECT_EQ(BlueOf(kInvalid), 0);
}

TEST(ColorRules, ClampKeepsChannelsInRange) {
    EXPECT_EQ(ClampChannel(-5), 0);
    EXPECT_EQ(ClampChannel(300), 255);
    EXPECT_EQ(ClampChannel(255), 255);
    EXPECT_EQ(ClampChannel(0), 0);
}

struct RuleCase {
    const char* name;
    std::int32_t (*rule)(std::int32_t);
    std::int32_t in, out;
};
// Grey divides each channel by three before adding: 100, 150, 200 give 33 + 50 + 66 = 149, and 254
// three times gives 84 * 3 = 252. The sepia rows fit that grey divided by ten, then times 11, 9
// and 7: 149 gives 14, hence 154, 126, 98. Grey 240 gives 24 * 11 = 264, held at 255.
const RuleCase kRuleCases[] = {
    {"invert black", InvertRule, Rgb(0, 0, 0), Rgb(255, 255, 255)},
    {"invert colour", InvertRule, Rgb(0x56, 0x34, 0x12), Rgb(0xA9, 0xCB, 0xED)},
    {"grey keeps white", GrayscaleRule, Rgb(255, 255, 255), Rgb(255, 255, 255)},
    {"grey truncates each third", GrayscaleRule, Rgb(254, 254, 254), Rgb(252, 252, 252)},
    {"grey of a colour", GrayscaleRule, Rgb(100, 150, 200), Rgb(149, 149, 149)},
    {"grey of near black", GrayscaleRule, Rgb(2, 2, 2), Rgb(0, 0, 0)},
    {"sepia of white", SepiaRule, Rgb(255, 255, 255), Rgb(255, 225, 175)},
    {"sepia of a colour", SepiaRule, Rgb(100, 150, 200), Rgb(154, 126, 98)},
    {"sepia grey 239", SepiaRule, Rgb(239, 239, 239), Rgb(253, 207, 161)},
    {"sepia grey 240 limits red", SepiaRule, Rgb(240, 240, 240), Rgb(255, 216, 168)},
    {"sepia below grey 10", SepiaRule, Rgb(9, 9, 9), Rgb(0, 0, 0)},
    {"extract red", ExtractRedRule, Rgb(0x56, 0x34, 0x12), Rgb(0x56, 0, 0)},
    {"extract green", ExtractGreenRule, Rgb(0x56, 0x34, 0x12), Rgb(0, 0x34, 0)},
    {"extract blue", ExtractBlueRule, Rgb(0x56, 0x34, 0x12), Rgb(0, 0, 0x12)},
};

TEST(ColorRules, PointRules) {
    for (const RuleCase& c : kRuleCases) EXPECT_EQ(c.rule(c.in), c.out) << c.name;
}

TEST(ColorRules, TheFormsForColoursOfASurfaceEqualTheirRulesForEveryColour) {
    const struct {
        const char* name;
        std::int32_t (*form)(std::int32_t);
        std::int32_t (*rule)(std::int32_t);
    } forms[] = {
        {"inversion by XOR", InvertColour, InvertRule},
        {"greyscale by multiplying", GrayscaleColour, GrayscaleRule},
        {"sepia by multiplying", SepiaColour, SepiaRule},
    };
    // Runs through all 16,777,216 colours but not -1, so the equality is shown for real pixels
    // only. ASSERT ends the test at the first mismatch instead of printing millions.
    for (const auto& f : forms)
        for (std::int32_t c = 0; c <= 0xFFFFFF; ++c) ASSERT_EQ(f.form(c), f.rule(c)) << f.name << " of " << c;
}

TEST(ColorRules, MagicOffsetCarriesAcrossChannelsAndStopsAtWhite) {
    // 240 + 41 is 281, or 0x119: red keeps 0x19 = 25 and the carry makes green 1.
    EXPECT_EQ(MagicRule(Rgb(240, 0, 0), 41), Rgb(25, 1, 0));
    EXPECT_EQ(MagicRule(Rgb(0xF0, 0xFF, 0xFF), 41), 0xFFFFFF);
    EXPECT_EQ(MagicRule(kInvalid, 41), 40);
}

TEST(ColorRules, OffsetsClampEachChannel) {
    EXPECT_EQ(OffsetRule(Rgb(0x30, 0x20, 0x10), 50, 50, 50), Rgb(0x62, 0x52, 0x42));
    EXPECT_EQ(OffsetRule(Rgb(0x80, 0x80, 0x80), 100, 0, -100), Rgb(0xE4, 0x80, 0x1C));
    EXPECT_EQ(OffsetRule(Rgb(12, 200, 255), -255, -255, -255), Rgb(0, 0, 0));
    EXPECT_EQ(OffsetRule(Rgb(12, 200, 0), 255, 255, 255), Rgb(255, 255, 255));
}

TEST(ColorRules, BlendHalvesEachSideBeforeAdding) {
    EXPECT_EQ(BlendRule(Rgb(255, 255, 255), Rgb(0, 0, 0)), Rgb(127, 127, 127));
    // Halving -1 must truncate to 0, leaving red at 200 / 2 = 100; an arithmetic shift would keep
    // -1 and give 99.
    EXPECT_EQ(BlendRule(kInvalid, Rgb(200, 101, 3)), Rgb(100, 50, 1));
    EXPECT_EQ(BlendRule(Rgb(255, 254, 3), Rgb(255, 254, 3)), Rgb(254, 254, 2));
}

}  // namespace

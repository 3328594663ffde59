/*
 * Table tests of BgaTimeline built from a parsed chart. Each case appends object lines to the
 * Pictures header and checks the base (channel 04) and overlay (07) picture at given seconds.
 * Further tests cover isEmpty() and the order and spans of uses().
 */
#include "chart/BgaTimeline.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <vector>

using namespace songrack;

namespace {

// Every chart below runs at BPM 120: a measure lasts 2 s, a slot of "aabb" 1 s.
constexpr const char* Pictures = "#BPM 120\n#BMP01 one.bmp\n#BMP02 two.bmp\n#BMP03 three.png\n#BMPZZ last.jpg\n";

struct Look {
    double seconds;
    BgaTimeline::Frame frame; // {base, overlay}
};

struct TimelineCase {
    const char* name;
    const char* objects;
    std::vector<Look> looks;
};

// Case one: "#00004:0102" puts 01 at 0 s and 02 at 1 s, "#00107:03" puts overlay 03 at 2 s, and
// "#00204:ZZ" puts base 1295 (ZZ read as 35*36+35) at 4 s; before 0 s both layers are 0. In the
// third case, 05 and 0Y have no #BMP line, so at 2 s both layers go to 0.
const TimelineCase timelineCases[] = {
    {"base and layer change at their own times",
     "#00004:0102\n#00107:03\n#00204:ZZ\n",
     {{-1.0, {0, 0}}, {0.0, {1, 0}}, {0.999, {1, 0}}, {1.0, {2, 0}}, {2.5, {2, 3}}, {4.0, {1295, 3}}, {99.0, {1295, 3}}}},
    {"the miss layer never shows", "#00006:0102\n#00106:03\n", {{0.0, {0, 0}}, {3.0, {0, 0}}}},
    {"an index with no #BMPxx takes the picture away",
     "#00004:01\n#00007:0300\n#00104:05\n#00107:0Y\n",
     {{0.5, {1, 3}}, {2.0, {0, 0}}, {3.0, {0, 0}}}},
    {"empty slots change nothing", "#00004:01000000\n#00104:00000002\n", {{1.9, {1, 0}}, {3.4, {1, 0}}, {3.5, {2, 0}}}},
    {"of two objects of a layer at one moment the later line wins",
     "#00004:0100\n#00004:0203\n#00007:01\n",
     {{0.0, {2, 1}}, {1.0, {3, 1}}}},
    {"a stop holds the picture shown", "#STOP01 192\n#00004:01\n#00009:01\n#00104:02\n",
     {{3.9, {1, 0}}, {4.0, {2, 0}}}},
};

class BgaTimelineCases : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(BgaTimelineCases, ShowsEachLayersPictureFromItsMoment)
{
    ChartFile chart;
    // Parsing must succeed, or the looks below would test an empty timeline.
    ASSERT_TRUE(chart.parse(QByteArray(Pictures) + GetParam().objects));
    const BgaTimeline timeline(chart);
    for (const Look& look : GetParam().looks) {
        const BgaTimeline::Frame frame = timeline.at(look.seconds);
        EXPECT_EQ(frame.base, look.frame.base) << "base at " << look.seconds << " s";
        EXPECT_EQ(frame.overlay, look.frame.overlay) << "layer at " << look.seconds << " s";
    }
}

// Each case's name becomes its test name, with every character other than a letter or digit turned
// into '_'.
INSTANTIATE_TEST_SUITE_P(Charts, BgaTimelineCases, ::testing::ValuesIn(timelineCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(BgaTimeline, ChartWithoutPictureObjectsIsEmpty)
{
    ChartFile chart;
    // Channels 11, 06 and 01 give no picture; a lone overlay object on 07 is enough to make the
    // timeline non-empty.
    chart.parse(QByteArray(Pictures) + "#00011:01\n#00006:01\n#00001:01\n");
    EXPECT_TRUE(BgaTimeline(chart).isEmpty());
    chart.parse(QByteArray(Pictures) + "#00107:02\n");
    EXPECT_FALSE(BgaTimeline(chart).isEmpty());
}

// The player reads the pictures in this order and lets each go once it is
// no longer shown.
TEST(BgaTimeline, UsesListEachPictureOnceByFirstShowingWithItsLastMoment)
{
    ChartFile chart;
    // Base: 02 at 0, 01 at 1, 02 at 2, none (09) at 4. Layer: 03 at 1, 01 at 3 to the end.
    chart.parse(QByteArray(Pictures) + "#00004:0201\n#00104:02\n#00204:09\n#00007:0003\n#00107:0001\n");
    const std::vector<BgaTimeline::Use> uses = BgaTimeline(chart).uses();
    ASSERT_EQ(uses.size(), 3u);
    // A lastShown of infinity means the picture is still on screen when the chart ends.
    constexpr double Forever = std::numeric_limits<double>::infinity();
    // 02 comes first, from 0 s, and stops at 4 s when the base moves to 09, which has no #BMP
    // line.
    EXPECT_EQ(uses[0].picture, 2);
    EXPECT_EQ(uses[0].firstShown, 0.0);
    EXPECT_EQ(uses[0].lastShown, 4.0);
    EXPECT_TRUE(uses[0].onBase);
    EXPECT_FALSE(uses[0].onOverlay);
    // 01 appears on the base at 1 s and returns as the overlay from 3 s to the end, so it is
    // listed once, with both flags set.
    EXPECT_EQ(uses[1].picture, 1);
    EXPECT_EQ(uses[1].firstShown, 1.0);
    EXPECT_EQ(uses[1].lastShown, Forever);
    EXPECT_TRUE(uses[1].onBase);
    EXPECT_TRUE(uses[1].onOverlay);
    // 03 shows only on the overlay, from 1 s until 01 replaces it at 3 s.
    EXPECT_EQ(uses[2].picture, 3);
    EXPECT_EQ(uses[2].firstShown, 1.0);
    EXPECT_EQ(uses[2].lastShown, 3.0);
    EXPECT_FALSE(uses[2].onBase);
    EXPECT_TRUE(uses[2].onOverlay);
}

} // namespace

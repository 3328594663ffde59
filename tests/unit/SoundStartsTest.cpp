/*
 * Runs each chart in the table, after a "#BPM 240" line, through soundStartsOf and chartVolumeOf.
 * It then compares the (seconds, sound) pairs and the volume with what the case expects. In these
 * cases the starts come in time order, with ties in file order, and a long note's end or an #LNOBJ
 * value makes no start.
 */
#include "sound/SoundStarts.h"

#include <gtest/gtest.h>

using namespace songrack;

namespace {

struct StartsCase {
    const char* name;
    const char* chart; // after "#BPM 240": a measure is one second
    // The expected (seconds, sound) pairs, in order. In the first case 01 and 05 begin at 1.0 s
    // and 03 at 2.0 s, while the ends 02, 04 and 06 make no start, 06 closing in measure 2 the
    // note 05 opened in measure 1.
    std::vector<std::pair<double, int>> starts;
    float volume = 1.0f;
};

const StartsCase startsCases[] = {
    {"long notes pair start and end in each channel, across measures",
     "#00151:0102\n#00251:0304\n#00152:05\n#00252:06\n",
     {{1.0, 1}, {1.0, 5}, {2.0, 3}}},
    {"#LNTYPE 1 is the default and the same",
     "#LNTYPE 1\n#00161:0102\n", {{1.0, 1}}},
    {"#LNOBJ silences only its own value, on visible channels",
     "#LNOBJ 0A\n#00111:010A\n#00101:0A\n", {{1.0, 1}, {1.0, 10}}},
    {"the picture, miss and other channels never sound",
     "#00104:01\n#00106:02\n#00107:03\n#00171:04\n#00101:05\n", {{1.0, 5}}},
    {"starts at one moment keep the file's order",
     "#00101:02\n#00111:01\n#00101:03\n", {{1.0, 2}, {1.0, 1}, {1.0, 3}}},
    {"#VOLWAV in percent", "#VOLWAV 25\n", {}, 0.25f},
    {"a #VOLWAV that is no number is ignored", "#VOLWAV loud\n", {}, 1.0f},
};

void PrintTo(const StartsCase& c, std::ostream* os) { *os << c.name; }

class SoundStarts : public ::testing::TestWithParam<StartsCase> {};

TEST_P(SoundStarts, FollowTheAutoplayRules)
{
    const StartsCase& c = GetParam();
    ChartFile chart;
    ASSERT_TRUE(chart.parse(QByteArray("#BPM 240\n") + c.chart));
    std::vector<std::pair<double, int>> got;
    for (const SoundStart& s : soundStartsOf(chart))
        got.emplace_back(s.seconds, s.sound);
    EXPECT_EQ(got, c.starts);
    EXPECT_FLOAT_EQ(chartVolumeOf(chart), c.volume);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundStarts, ::testing::ValuesIn(startsCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace

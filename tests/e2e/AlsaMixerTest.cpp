/*
 * Exercises AlsaMixer against a live sound server, using pactl both to check what reached the
 * default sink and to change it behind the mixer's back. The fixture skips when pactl info fails,
 * records the sink's volumes and restores them afterwards, and requires device 0 to support
 * volume. One test round-trips words through the mixer and the server; the other sets the server
 * directly and expects the mixer to read it at once.
 */
#include "platform/AlsaMixer.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using songrack::AlsaMixer;

namespace {

QString pactl(const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // Waits up to 10 seconds. ok is true only for a normal exit with code 0, and the output is
    // returned even on failure.
    bool finished = process.waitForFinished(10000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The default sink's raw front-left and front-right volumes (0..65536).
bool serverVolume(long* left, long* right)
{
    bool ok = false;
    QString text = pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &ok);
    // Captures the first number after each channel name, which is the raw volume rather than the
    // percentage.
    QRegularExpressionMatch l = QRegularExpression(QStringLiteral("front-left: (\\d+)")).match(text);
    QRegularExpressionMatch r = QRegularExpression(QStringLiteral("front-right: (\\d+)")).match(text);
    if (!ok || !l.hasMatch() || !r.hasMatch())
        return false;
    *left = l.captured(1).toLong();
    *right = r.captured(1).toLong();
    return true;
}

void setServerVolume(long left, long right)
{
    pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QString::number(left),
           QString::number(right)});
}

// The server's scale runs to 65536 for full level; ours to 65535.
long onServerScale(std::uint32_t level)
{
    // For example, 0x8000, which is 32768, gives 32768.5000076, which lround takes to 32769; 65535
    // gives 65536.
    return std::lround(level * 65536.0 / 65535.0);
}

class AlsaMixerOnSoundServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        bool ok = false;
        pactl({QStringLiteral("info")}, &ok);
        if (!ok)
            GTEST_SKIP() << "no sound server (pactl info fails)";
        ASSERT_TRUE(serverVolume(&oldLeft_, &oldRight_));
        bool supports = false;
        ASSERT_TRUE(mixer.queryVolumeSupport(0, &supports)) << "the default control does not open";
        ASSERT_TRUE(supports);
    }
    void TearDown() override
    {
        // -1 means SetUp never recorded the sink's volumes, so there is nothing to restore.
        if (oldLeft_ >= 0)
            setServerVolume(oldLeft_, oldRight_);
    }

    AlsaMixer mixer;

private:
    long oldLeft_ = -1;
    long oldRight_ = -1;
};

} // namespace

TEST_F(AlsaMixerOnSoundServer, WrittenLevelsReadBackAndReachTheServer)
{
    // Knob values (both halves equal) and words whose halves differ.
    const std::uint32_t words[] = {0x00000000, 0xFFFFFFFF, 0x01F001F0, 0x7C007C00, 0x80008000,
                                   0xFFC0FFC0, 0x80002000, 0xFFFF1234, 0x0000FFFF, 0x75307530};
    for (std::uint32_t word : words) {
        SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << word);
        mixer.writeVolume(0, word);

        // 0xDEADBEEF makes it visible when readVolume reports success without writing.
        std::uint32_t read = 0xDEADBEEF;
        ASSERT_TRUE(mixer.readVolume(0, &read));
        // The server's scale has more steps than ours, so with rounding each
        // way a level comes back exactly (truncating loses one on the way).
        EXPECT_EQ(read, word) << std::hex << "read 0x" << read;

        long left = -1;
        long right = -1;
        ASSERT_TRUE(serverVolume(&left, &right));
        // The low half is the left channel and the high half the right.
        EXPECT_EQ(left, onServerScale(word & 0xFFFF));
        EXPECT_EQ(right, onServerScale(word >> 16));
    }
}

TEST_F(AlsaMixerOnSoundServer, LevelsSetByOtherProgramsAreSeenAtOnce)
{
    mixer.writeVolume(0, 0xFFFFFFFF);
    std::uint32_t read = 0;
    ASSERT_TRUE(mixer.readVolume(0, &read));
    ASSERT_EQ(read, 0xFFFFFFFFu);

    // These are a quarter and three quarters on the server's scale. In ours they are 16383.75 and
    // 49151.25, hence the tolerance of 1.
    setServerVolume(16384, 49152);
    ASSERT_TRUE(mixer.readVolume(0, &read));
    EXPECT_NEAR(double(read & 0xFFFF), 16384 * 65535.0 / 65536.0, 1.0);
    EXPECT_NEAR(double(read >> 16), 49152 * 65535.0 / 65536.0, 1.0);
}

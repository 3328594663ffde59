// The player shows a song's pictures on a real display: the base and the
// layer over the stage picture, changing at their times, looked at as a
// person would (screenshots of the PLAY window).

#include "support/Desktop.h"
#include "support/RuntimeFolder.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

namespace songrack {
namespace {

using desktop::countColour;

class SongPicturesE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        player_ = std::make_unique<RunningProgram>(QStringLiteral("chartplay.exe"));
        player_->setEnv(QStringLiteral("XDG_RUNTIME_DIR"), makeRuntimeFolder(player_->workDir()));
    }

    QString work(const QString& name) const { return QDir(player_->workDir()).filePath(name); }

    std::unique_ptr<RunningProgram> player_;
};

// 240 BPM, one second a measure: the base is blue from the start and yellow
// from 3 s; the layer, a red square on black named .bmp and shipped as .png,
// shows from the start. The stage picture is green.
TEST_F(SongPicturesE2eTest, BaseAndLayerShowOverTheStageAndChangeAtTheirTimes)
{
    const QColor green(0, 200, 0), blue(0, 0, 230), yellow(230, 230, 0), red(230, 0, 0);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(green);
    ASSERT_TRUE(picture.save(work(QStringLiteral("stage.png"))));
    picture.fill(blue);
    ASSERT_TRUE(picture.save(work(QStringLiteral("blue.png"))));
    picture.fill(yellow);
    ASSERT_TRUE(picture.save(work(QStringLiteral("yellow.png"))));
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(24, 16, 16, 16, red);
    ASSERT_TRUE(picture.save(work(QStringLiteral("spot.png"))));
    QFile chart(work(QStringLiteral("pictures.bms")));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write("#TITLE pictures\r\n#BPM 240\r\n#STAGEFILE stage.png\r\n"
                "#BMP01 blue.png\r\n#BMP02 spot.bmp\r\n#BMP03 yellow.png\r\n"
                "#00004:01\r\n#00007:02\r\n#00304:03\r\n#00711:01\r\n");
    chart.close();

    ASSERT_TRUE(player_->start({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"), QStringLiteral("-w-"),
                                chart.fileName()}));
    const quint64 window = player_->waitForWindow(QStringLiteral("^PLAY"));
    ASSERT_NE(window, 0u);

    // What shows, looked at until it is there: the song's own time is not
    // the test's, so each look waits for its picture rather than a moment.
    const auto shows = [&](const QColor& base, const QColor& replaced) {
        QImage shot;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            if (!desktop::screenshotOuter(window, work(QStringLiteral("shot.png"))))
                return false;
            shot.load(work(QStringLiteral("shot.png")));
            // The layer's black is see-through: the base shows around the red.
            if (countColour(shot, base) > 0 && countColour(shot, red) > 0 && countColour(shot, replaced) == 0
                && countColour(shot, green) == 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    };
    EXPECT_TRUE(shows(blue, yellow)) << "blue base with the red layer, the stage covered";
    EXPECT_TRUE(shows(yellow, blue)) << "yellow base from 3 s";

    player_->terminate();
}

} // namespace
} // namespace songrack

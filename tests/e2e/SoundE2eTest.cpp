// The player's sound as a listener hears it: the demo list played through the
// front end with the bundled player, the test desktop's sound server's monitor
// recorded, and the recording set against the same chart rendered offline by
// the same player (chartplay.exe --render). Nothing here measures time; the
// two are aligned by their content.

#include "support/Desktop.h"
#include "support/PlayerLog.h"
#include "support/SoundMonitor.h"

#include "ui/ControlTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace songrack {
namespace {

const QString MainTitle = QStringLiteral("^Songrack$");
constexpr double Block = 0.010; // seconds a block of the loudness envelopes

class SoundE2eTest : public DesktopTest {};

QString demoList() { return QDir(binDir()).filePath(QStringLiteral("../demo/demo.spq")); }

// The list's first song (demo/demo-list.tsv).
QString firstDemoChart() { return QDir(sourceDir()).filePath(QStringLiteral("demo/charts/01_haru.bms")); }

TEST_F(SoundE2eTest, DemoSongSoundsAsItsOfflineRenderThroughTheFrontEnd)
{
    const QString chart = firstDemoChart();
    ASSERT_TRUE(QFileInfo::exists(chart) && QFileInfo::exists(demoList())) << "the demo list is missing: " << demoList().toStdString();

    RunningProgram app;
    const QString rendered = QDir(app.workDir()).filePath(QStringLiteral("render.wav"));
    const ToolResult render =
        runTool(QDir(binDir()).filePath(QStringLiteral("chartplay.exe")), {QStringLiteral("--render"), rendered, chart}, 60000);
    ASSERT_TRUE(render.ok()) << render.err.toStdString();
    QString readError;
    const Recording reference = readSoundFile(rendered, &readError);
    ASSERT_GT(reference.seconds(), 1.0) << readError.toStdString();

    MonitorRecorder monitor;
    ASSERT_TRUE(monitor.start()) << monitor.error().toStdString();
    ASSERT_TRUE(app.start({demoList()}));
    const quint64 window = app.waitForWindow(MainTitle);
    ASSERT_NE(window, 0u);
    desktop::waitUntilStill(window);
    const QRect play = controls::Play.pixels();
    desktop::click(window, play.center().x(), play.center().y());

    // The first song plays to its end: its player logs "end finished".
    const auto firstSongOver = [&] {
        for (const PlayerEvent& e : parsePlayerLog(app.playerLog()))
            if (e.event == QLatin1String("end") && e.detail.startsWith(QLatin1String("finished")))
                return true;
        return false;
    };
    ASSERT_TRUE(desktop::eventually(firstSongOver, int(reference.seconds() * 1000) + 20000)) << app.playerLog().toStdString();
    const Recording heard = monitor.stop();
    app.terminate();
    ASSERT_GT(heard.seconds(), reference.seconds()) << monitor.error().toStdString();

    // Sound at the chart's times: the loudness of what was heard follows the
    // render's, once shifted by the start-up and the server's latency.
    const std::vector<double> expected = envelope(reference, Block);
    const std::vector<double> got = envelope(heard, Block);
    int lag = 0;
    const double match = envelopeMatch(expected, got, int(got.size()), &lag);
    EXPECT_GT(match, 0.9) << "lag " << lag * Block << " s";
    std::printf("heard %.2f s, render %.2f s: envelope match %.3f at a lag of %.2f s\n", heard.seconds(),
                reference.seconds(), match, lag * Block);

    // Every sound of the render is heard, none is late or missing: the
    // onsets agree one by one within two blocks.
    const double threshold = 0.02;
    const std::vector<double> renderOnsets = soundOnsets(reference, threshold, 0.05);
    const std::vector<double> heardOnsets = soundOnsets(heard, threshold, 0.05);
    ASSERT_FALSE(renderOnsets.empty());
    std::printf("onsets: %zu in the render, %zu heard\n", renderOnsets.size(), heardOnsets.size());
    const double shift = lag * Block;
    for (double t : renderOnsets) {
        const auto near = std::find_if(heardOnsets.begin(), heardOnsets.end(),
                                       [&](double h) { return std::abs(h - shift - t) <= 2 * Block; });
        EXPECT_NE(near, heardOnsets.end()) << "no sound heard near " << t << " s of the chart";
    }
}

} // namespace
} // namespace songrack

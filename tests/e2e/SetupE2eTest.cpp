// Setting up from the window, on a real display with openbox and the real
// stand-in player: a folder of charts given at start-up plays, and a player
// chosen in the file dialog (typed as a person types a path) is the one that
// is started. The stand-in's event log (CHARTPLAY_LOG) says what was played.

#include "support/Desktop.h"
#include "support/ListFixture.h"
#include "support/PlayerLog.h"
#include "support/RuntimeFolder.h"

#include "songlist/Cp932.h"
#include "ui/ControlTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace songrack {
namespace {

using desktop::eventually;

const QString MainTitle = QStringLiteral("^Songrack$");
const QPoint EmptyModeRow { 58, 40 }; // the window background, where a right press opens the menu
const QPoint PlayAt = controls::Play.pixels().center();

// A one-second chart for the stand-in player, in Shift-JIS with CRLF ends.
QString writeShortChart(const QString& path, const QString& title)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(encodeCp932(QStringLiteral("#TITLE %1\r\n#BPM 240\r\n#00011:01010101\r\n").arg(title)));
    return QFileInfo(path).absoluteFilePath();
}

class SetupE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        app.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), makeRuntimeFolder(app.workDir()));
        // The player link is written here, never in the person's own folder.
        app.setEnv(QStringLiteral("XDG_CONFIG_HOME"), work(QStringLiteral("config")));
        app.unsetEnv(QStringLiteral("SONGRACK_PLAYER"));
    }

    QString work(const QString& name) const { return QDir(app.workDir()).filePath(name); }

    void startOn(const QString& argument)
    {
        ASSERT_TRUE(app.start({ argument }));
        window = app.waitForWindow(MainTitle);
        ASSERT_NE(window, 0u) << "no main window; stderr: " << app.standardError().toStdString();
        ASSERT_TRUE(eventually([&] { return desktop::frameExtents(window, 0).top > 0; }));
    }

    // The charts the stand-in was asked to play, in order.
    QStringList playedCharts() const
    {
        QStringList charts;
        for (const PlayerEvent& e : parsePlayerLog(app.playerLog()))
            if (e.event == QLatin1String("play"))
                charts << e.detail;
        return charts;
    }

    void pressPlay()
    {
        desktop::activate(window);
        desktop::click(window, PlayAt.x(), PlayAt.y());
    }

    RunningProgram app;
    quint64 window = 0;
};

TEST_F(SetupE2eTest, AFolderGivenAtStartUpPlaysItsChartsInPathOrder)
{
    const QString one = writeShortChart(work(QStringLiteral("charts/a/one.bms")), QStringLiteral("One"));
    const QString two = writeShortChart(work(QStringLiteral("charts/b/deeper/two.BME")), QStringLiteral("Two"));
    startOn(work(QStringLiteral("charts")));
    // The window comes before the charts are read, and ▶ plays nothing until
    // they are: press again, as a person would, until a song starts.
    for (int press = 0; press < 4 && playedCharts().isEmpty(); ++press) {
        pressPlay();
        eventually([&] { return !playedCharts().isEmpty(); }, 5000);
    }
    // The first song plays to its end and the watch moves on to the next.
    ASSERT_TRUE(eventually([&] { return playedCharts().size() >= 2; }, 20000))
        << "played: " << playedCharts().join(u' ').toStdString()
        << "; stderr: " << app.standardError().toStdString();
    EXPECT_EQ(playedCharts().mid(0, 2), (QStringList { one, two }));
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("config")))) << "opening a folder writes nothing";
}

TEST_F(SetupE2eTest, ThePlayerChosenInTheDialogIsLinkedAndStarted)
{
    // The chosen player notes each start, then runs the stand-in.
    const QString chosenLog = work(QStringLiteral("chosen.log"));
    const QString player = work(QStringLiteral("my player/start-player.sh"));
    QDir().mkpath(QFileInfo(player).path());
    {
        QFile script(player);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexec '%2' \"$@\"\n")
                         .arg(chosenLog, QDir(binDir()).filePath(QStringLiteral("chartplay.exe")))
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QString chart = writeShortChart(work(QStringLiteral("song.bms")), QStringLiteral("Song"));
    ListFixture list;
    list.add(FixtureRecord::song(QStringLiteral("Song"), chart));
    startOn(list.writeTo(work(QStringLiteral("one.spq"))));

    // The menu at a right press, then its sixth item by the keys.
    desktop::click(window, EmptyModeRow.x(), EmptyModeRow.y(), 3);
    ASSERT_TRUE(eventually([&] { return !app.windows(QStringLiteral("^$")).isEmpty(); })) << "no menu";
    desktop::key(QStringLiteral("Down Down Down Down Down Down Return"));

    // The file dialog: its name box has the focus; type the path and confirm.
    quint64 dialog = 0;
    ASSERT_TRUE(eventually([&] {
        for (quint64 w : app.windows(QStringLiteral(".+")))
            if (w != window)
                dialog = w;
        return dialog != 0;
    })) << "no file dialog";
    desktop::activate(dialog);
    desktop::typeText(player);
    // A completion list may take the first Return.
    for (int i = 0; i < 3 && desktop::isViewable(dialog); ++i) {
        desktop::key(QStringLiteral("Return"));
        eventually([&] { return !desktop::isViewable(dialog); }, 1500);
    }
    ASSERT_FALSE(desktop::isViewable(dialog)) << "the dialog did not take the typed path";

    const QString link = work(QStringLiteral("config/songrack/chartplay.exe"));
    ASSERT_TRUE(eventually([&] { return QFileInfo(link).isSymLink(); })) << "stderr: " << app.standardError().toStdString();
    EXPECT_EQ(QFile::symLinkTarget(link), player);

    pressPlay();
    ASSERT_TRUE(eventually([&] { return playedCharts().contains(chart); }, 10000))
        << "stderr: " << app.standardError().toStdString();
    QFile started(chosenLog);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the chosen player was never started";
    const QString lines = QString::fromUtf8(started.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("-q"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(chart)) << "the play command went to the chosen player: " << lines.toStdString();
}

} // namespace
} // namespace songrack

// Songrack playing a list through the Windows stand-in player under real
// Wine, named as the user's own player (SONGRACK_PLAYER): every song in
// order, none skipped, with a Wine prefix that is ready and with one that the
// first song has to make.
//
// Both cases rely on the front end letting each quit command end before the
// play command that follows starts (ProcessLauncher::afterLastStartEnds, with
// a limit longer than making a prefix takes): Wine runs programs started
// close together in no fixed order, and a quit that runs after the play
// closes the new song. The first-run case also relies on the end-of-song
// watch waiting until the PLAY window has been seen.
//
// The player's log (tools/winplay/winplay.c) tells which charts were opened
// and how each song ended. Nothing here measures time; the waits are bounded
// and allow for a first Wine start, which makes the prefix.

#include "support/Desktop.h"
#include "support/ListFixture.h"
#include "support/PlayerLog.h"
#include "support/QtPrinters.h"
#include "support/WinePrefix.h"

#include "ui/ControlTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <functional>

namespace songrack {
namespace {

const auto* const releasePrefix = ::testing::AddGlobalTestEnvironment(new WinePrefixRelease);

const QRect PlayButton = controls::Play.pixels();

struct PrefixCase {
    const char* name;
    bool freshPrefix; // a prefix that does not exist yet: the first song makes it
};

class WinePlaybackE2eTest : public ::testing::TestWithParam<PrefixCase> {
protected:
    void SetUp() override
    {
        const QString unavailable = WinePrefix::unavailableReason();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        app_ = std::make_unique<RunningProgram>();
        prefix_ = GetParam().freshPrefix ? work(QStringLiteral("new prefix")) : WinePrefix::shared().path();
        ASSERT_EQ(WinePrefix::shared().error(), QString());
        app_->setEnv(QStringLiteral("WINEPREFIX"), prefix_);
        app_->setEnv(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        app_->setEnv(QStringLiteral("CHARTPLAY_SECONDS"), QStringLiteral("3"));
        app_->setEnv(QStringLiteral("SONGRACK_PLAYER"), WinePrefix::windowsPlayer());
        app_->unsetEnv(QStringLiteral("WINEDEBUG"));
    }

    void TearDown() override
    {
        if (!app_)
            return;
        app_->terminate();
        if (GetParam().freshPrefix) {
            QProcess wait;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WINEPREFIX"), prefix_);
            wait.setProcessEnvironment(env);
            wait.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
            wait.waitForFinished(60000);
            WinePrefix::removePrefixFolder(prefix_);
        }
    }

    QString work(const QString& name) const { return QDir(app_->workDir()).filePath(name); }

    QStringList details(const QString& event) const
    {
        QStringList found;
        for (const PlayerEvent& e : parsePlayerLog(app_->playerLog()))
            if (e.event == event)
                found << unescapePlayerDetail(e.detail);
        return found;
    }

    std::unique_ptr<RunningProgram> app_;
    QString prefix_;
};

TEST_P(WinePlaybackE2eTest, PlaysEverySongInOrder)
{
    QStringList charts;
    ListFixture list;
    for (const char* name : {"一曲目.bms", "二 曲目 'B'.bms", "三曲目 ; $(x).bms"}) {
        const QString chart = work(QString::fromUtf8(name));
        QFile file(chart);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#TITLE x\r\n");
        charts << chart;
        list.add(FixtureRecord::song(QFileInfo(chart).completeBaseName(), chart));
    }
    const QString listPath = list.writeTo(work(QStringLiteral("wine.spq")));

    ASSERT_TRUE(app_->start({listPath}));
    const quint64 window = app_->waitForWindow(QStringLiteral("^Songrack$"));
    ASSERT_NE(window, 0u) << app_->standardError().toStdString();
    desktop::frameExtents(window);
    desktop::activate(window);
    desktop::click(window, PlayButton.center().x(), PlayButton.center().y());

    // Three songs of three seconds, the first perhaps after the prefix is made.
    QElapsedTimer timer;
    timer.start();
    while (details(QStringLiteral("opened")).size() < 3 && timer.elapsed() < 180000 && app_->running())
        QThread::msleep(200);
    ASSERT_TRUE(desktop::eventually([&] { return details(QStringLiteral("end")).size() >= 3; }, 30000))
        << app_->playerLog().toStdString();

    EXPECT_EQ(details(QStringLiteral("opened")).mid(0, 3), charts) << app_->playerLog().toStdString();
    EXPECT_EQ(details(QStringLiteral("end")).mid(0, 3),
              (QStringList{QStringLiteral("finished"), QStringLiteral("finished"), QStringLiteral("finished")}))
        << app_->playerLog().toStdString();
    EXPECT_EQ(details(QStringLiteral("missing")), QStringList());
    EXPECT_TRUE(app_->running()) << app_->standardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, WinePlaybackE2eTest,
                         ::testing::Values(PrefixCase{"ReadyPrefix", false}, PrefixCase{"FirstRunMakesThePrefix", true}),
                         [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace songrack

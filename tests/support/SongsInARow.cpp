#include "support/SongsInARow.h"

#include "support/ListFixture.h"
#include "support/PlayerLog.h"

#include "songlist/Cp932.h"

#include <QDir>
#include <QFile>

namespace songrack {

QString writeOneSecondSongs(const QString& folder, int count, QStringList* titles)
{
    ListFixture list;
    titles->clear();
    // Numbering starts at 1, so titles and chart file names run 1..count, and titles is cleared
    // first so it holds only these songs.
    for (int i = 1; i <= count; ++i) {
        *titles << QStringLiteral("一秒の曲 %1").arg(i);
        const QString chart = QDir(folder).filePath(QStringLiteral("one %1.bms").arg(i));
        QFile f(chart);
        // EXPECT rather than ASSERT: a chart that cannot be opened is reported, and the loop still
        // writes the remaining charts and the list.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << chart.toStdString();
        // The chart's #TITLE is the text its PLAY window later shows, so expectSongsInARow
        // compares against titles->last() as stored here.
        f.write(encodeCp932(QStringLiteral("#TITLE %1\r\n#BPM 240\r\n#00011:01010101\r\n").arg(titles->last())));
        // The list entry's name ("連続 i") is not the chart title; only the chart titles are checked
        // against the player log.
        list.add(FixtureRecord::song(QStringLiteral("連続 %1").arg(i), chart));
    }
    return list.writeTo(QDir(folder).filePath(QStringLiteral("songs.spq")));
}

void expectSongsInARow(RunningProgram& app, const QStringList& titles, int timeoutMs)
{
    QList<PlayerEvent> events;
    // Reads the captured events, which each poll below replaces, so it always sees the latest
    // parse of the log.
    const auto shownTitles = [&] {
        QStringList shown;
        for (const PlayerEvent& e : events)
            if (e.event == QLatin1String("shown"))
                shown << e.detail;
        return shown;
    };
    // Polling also stops once the program has quit, so a crash ends the wait at once instead of
    // running out timeoutMs.
    desktop::eventually(
        [&] {
            events = parsePlayerLog(app.playerLog());
            return shownTitles().size() >= titles.size() || !app.running();
        },
        timeoutMs);
    // The log is read again after the wait so the failure messages carry everything the player
    // wrote.
    const QString log = app.playerLog();
    ASSERT_TRUE(app.running()) << "stderr: " << app.standardError().toStdString();
    const QStringList shown = shownTitles();
    ASSERT_GE(shown.size(), titles.size()) << "the watch did not move on; player log:\n" << log.toStdString();
    // Only the first titles.size() shown windows are compared; any later ones are ignored.
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(shown[i], QStringLiteral("PLAY ") + titles[i]) << log.toStdString();
    // No song was cut short.
    int finished = 0;
    for (const PlayerEvent& e : events)
        finished += e.event == QLatin1String("end") && e.detail == QLatin1String("finished");
    // The last song may still be playing when the wait ends, so one fewer finish is enough: three
    // titles need at least two "end finished" events.
    EXPECT_GE(finished, titles.size() - 1) << log.toStdString();
}

} // namespace songrack

#include "support/SongsInARow.h"

#include "support/PlayerLog.h"

#include "songlist/Cp932.h"

#include <QFile>

namespace songrack {

QString writeOneSecondChart(const QString& path, const QString& title)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(encodeCp932(QStringLiteral("#TITLE %1\r\n#BPM 240\r\n#00011:01010101\r\n").arg(title)));
    return path;
}

void expectSongsInARow(RunningProgram& app, const QStringList& titles, int timeoutMs)
{
    QList<PlayerEvent> events;
    const auto shownTitles = [&] {
        QStringList shown;
        for (const PlayerEvent& e : events)
            if (e.event == QLatin1String("shown"))
                shown << e.detail;
        return shown;
    };
    desktop::eventually(
        [&] {
            events = parsePlayerLog(app.playerLog());
            return shownTitles().size() >= titles.size() || !app.running();
        },
        timeoutMs);
    const QString log = app.playerLog();
    ASSERT_TRUE(app.running()) << "stderr: " << app.standardError().toStdString();
    const QStringList shown = shownTitles();
    ASSERT_GE(shown.size(), titles.size()) << "the watch did not move on; player log:\n" << log.toStdString();
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(shown[i], QStringLiteral("PLAY ") + titles[i]) << log.toStdString();
    // No song was cut short.
    int finished = 0;
    for (const PlayerEvent& e : events)
        finished += e.event == QLatin1String("end") && e.detail == QLatin1String("finished");
    EXPECT_GE(finished, titles.size() - 1) << log.toStdString();
}

} // namespace songrack

#include "songlist/FolderScan.h"
#include "songlist/Cp932.h"
#include "songlist/SongListMaker.h"

#include "support/ChartFolder.h"
#include "support/QtPrinters.h"

#include <QPointer>
#include <algorithm>
#include <optional>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

std::optional<FolderScan::Result> scanToTheEnd(FolderScan& scan, QList<int>* progress = nullptr)
{
    std::optional<FolderScan::Result> result;
    QObject::connect(&scan, &FolderScan::finished, [&](const FolderScan::Result& r) { result = r; });
    if (progress)
        QObject::connect(&scan, &FolderScan::progressed, [progress](int charts) { progress->append(charts); });
    scan.start();
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        ADD_FAILURE() << "the scan did not end";
    return result;
}

// The scan is the list maker on another thread: the same records, byte for
// byte, as songrack-mklist would write for the folder, and the same counts.
TEST(FolderScan, GivesTheRecordsTheListMakerMakesAndACountThatOnlyRises)
{
    QTemporaryDir dir;
    writeNumberedCharts(dir.path(), 120);
    writeChart(dir.path(), QStringLiteral("b/deeper/still/x.BME"), QStringLiteral("Deep"));
    writeChart(dir.path(), QStringLiteral("b/notes.txt"), QStringLiteral("not a chart"));

    FolderScan scan(dir.path());
    QList<int> progress;
    const std::optional<FolderScan::Result> result = scanToTheEnd(scan, &progress);
    ASSERT_TRUE(result);

    SongListMaker maker;
    ASSERT_TRUE(maker.addFolder(dir.path()));
    EXPECT_EQ(result->folder, dir.path());
    EXPECT_EQ(result->listBytes, maker.listBytes());
    EXPECT_EQ(result->songs, 121);
    EXPECT_EQ(result->leftOver, 0);
    EXPECT_EQ(result->skippedPlaces, 0);
    EXPECT_TRUE(result->errors.isEmpty());
    EXPECT_FALSE(scan.isRunning());

    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.last(), 121) << "the count ends at the charts read";
}

// A list in memory is never written, so no chart is left out for its path:
// one the record cannot hold (too long, or a character Shift-JIS lacks) keeps
// its record, and the list gives its whole path; one that fits is as before.
TEST(FolderScan, KeepsEveryChartUnderALongJapanesePathWithItsWholePath)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QString(65, QChar(u'曲'))); // 130 bytes in Shift-JIS
    const QStringList charts{writeChart(dir.path(), QStringLiteral("short.bms"), QStringLiteral("Short")),
                             writeChart(deep, QStringLiteral("a.bms"), QStringLiteral("A")),
                             writeChart(deep, QStringLiteral("sub/b.bme"), QStringLiteral("B")),
                             writeChart(dir.path(), QStringLiteral("😀.bms"), QStringLiteral("No Shift-JIS"))};
    ASSERT_GE(encodeCp932(deep).size(), 150);

    FolderScan scan(dir.path());
    const std::optional<FolderScan::Result> result = scanToTheEnd(scan);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->songs, 4);
    EXPECT_TRUE(result->warnings.isEmpty()) << result->warnings.join(u'\n').toStdString();
    for (const SongListMaker::LeftOutTally& t : result->leftOut)
        EXPECT_EQ(t.count, 0);

    SongListFile list;
    list.openBytes(result->listBytes, result->wholeChartPaths);
    const QStringList& inPathOrder = charts;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(list.chartPath(n), inPathOrder[n - 1]) << n;
    EXPECT_EQ(result->wholeChartPaths.size(), 3) << "the short path is in its record alone";

    SongListMaker written; // songrack-mklist with no list folder: only the short path fits
    ASSERT_TRUE(written.addFolder(dir.path()));
    EXPECT_EQ(written.writer().count(), 1);
    EXPECT_EQ(result->listBytes.left(219), written.listBytes());
}

// What cannot become a list comes back as such: the window decides what to say.
TEST(FolderScan, AFolderWithoutChartsOrThatIsNotThereEndsWithoutRecords)
{
    QTemporaryDir dir;
    writeChart(dir.path(), QStringLiteral("readme.txt"), QStringLiteral("no chart"));
    for (const QString& folder : { dir.path(), dir.filePath("missing") }) {
        FolderScan scan(folder);
        const std::optional<FolderScan::Result> result = scanToTheEnd(scan);
        ASSERT_TRUE(result) << folder.toStdString();
        EXPECT_EQ(result->songs, 0) << folder.toStdString();
        EXPECT_TRUE(result->listBytes.isEmpty()) << folder.toStdString();
        EXPECT_EQ(result->errors.isEmpty(), folder == dir.path()) << folder.toStdString();
    }
}

// A cancelled scan never reports an end, and one abandoned goes away by
// itself once its thread is done, without the caller waiting for it.
TEST(FolderScan, ACancelledScanSendsNoResultAndAnAbandonedOneDeletesItself)
{
    QTemporaryDir dir;
    writeNumberedCharts(dir.path(), 50);

    FolderScan cancelled(dir.path());
    QSignalSpy cancelledEnds(&cancelled, &FolderScan::finished);
    cancelled.start();
    cancelled.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancelled.isRunning(); }, 20000));
    QTest::qWait(50);
    EXPECT_EQ(cancelledEnds.count(), 0);

    QPointer<FolderScan> abandoned = new FolderScan(dir.path());
    QSignalSpy abandonedEnds(abandoned.data(), &FolderScan::finished);
    abandoned->start();
    abandoned->abandon();
    EXPECT_TRUE(QTest::qWaitFor([&] { return abandoned.isNull(); }, 20000));
    EXPECT_EQ(abandonedEnds.count(), 0);

    QPointer<FolderScan> neverStarted = new FolderScan(dir.path());
    neverStarted->abandon();
    EXPECT_TRUE(QTest::qWaitFor([&] { return neverStarted.isNull(); }, 1000));
}

} // namespace

#include "songlist/FolderScan.h"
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

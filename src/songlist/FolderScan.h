#pragma once

#include "songlist/SongListFile.h"
#include "songlist/SongListMaker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;
class QTimer;

namespace songrack {

// One folder of charts made into song list records on a thread of its own,
// so the window that asked stays answerable while thousands of charts are
// read. The records are those songrack-mklist would write for the folder,
// made by the same code, and are kept as the bytes of a list file; a chart
// whose path such a file could not hold is kept too, with its whole path
// beside the bytes, since this list is never written.
class FolderScan : public QObject {
    Q_OBJECT

public:
    struct Result {
        QString folder;
        QByteArray listBytes;
        WholeChartPaths wholeChartPaths;
        int songs = 0;
        // Charts found after the list was full.
        int leftOver = 0;
        // Places the walk passed over (unreadable folders, link loops, pipes...).
        int skippedPlaces = 0;
        // Every kind of chart left out and place passed over, with the first few.
        std::array<SongListMaker::LeftOutTally, SongListMaker::LeftOutKinds> leftOut;
        // Why the folder could not be read at all; empty when it could.
        QStringList errors;
        QStringList warnings;
    };

    explicit FolderScan(QString folder, QObject* parent = nullptr);
    // Cancels the scan and waits for its thread.
    ~FolderScan() override;

    void start();
    // Asks the scan to end early; finished() is not sent for it.
    void cancel();
    // Cancels the scan and deletes it once its thread has ended, without
    // waiting for that here.
    void abandon();
    bool isRunning() const;
    const QString& folder() const { return folder_; }

signals:
    // How many charts the scan has come across so far, now and then.
    void progressed(int charts);
    // The scan has ended on its own (not cancelled).
    void finished(const songrack::FolderScan::Result& result);

private:
    void reportProgress();

    const QString folder_;
    QThread* thread_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    std::atomic<bool> cancelled_ { false };
    std::atomic<int> charts_ { 0 };
    int chartsShown_ = -1;
    Result result_;
};

} // namespace songrack

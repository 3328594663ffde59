#include "songlist/FolderScan.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace songrack {

namespace {
// Often enough for a count that visibly runs, seldom enough to cost nothing.
constexpr int ProgressIntervalMs = 100;
} // namespace

FolderScan::FolderScan(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(ProgressIntervalMs);
    connect(progressTimer_, &QTimer::timeout, this, &FolderScan::reportProgress);
}

FolderScan::~FolderScan()
{
    cancel();
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void FolderScan::start()
{
    if (thread_)
        return;
    // The thread writes result_ and nothing else the window's thread reads
    // until the thread has finished; the counter is the one shared value.
    thread_ = QThread::create([this] {
        SongListMaker maker;
        maker.setKeepWholePaths(true);
        maker.isCancelled = [this] { return cancelled_.load(std::memory_order_relaxed); };
        maker.onProgress = [this](const SongListMaker::Progress& p) {
            charts_.store(std::max(p.chartsFound, p.chartsRead), std::memory_order_relaxed);
        };
        maker.addFolder(folder_);
        result_.folder = folder_;
        result_.listBytes = maker.listBytes();
        result_.wholeChartPaths = maker.wholeChartPaths();
        result_.songs = maker.writer().count();
        result_.leftOver = maker.leftOverForLimit();
        result_.skippedPlaces = maker.skippedPlaces();
        for (int kind = 0; kind < SongListMaker::LeftOutKinds; ++kind)
            result_.leftOut[static_cast<size_t>(kind)] = maker.leftOut(static_cast<SongListMaker::LeftOut>(kind));
        result_.errors = maker.errors();
        result_.warnings = maker.warnings();
    });
    connect(thread_, &QThread::finished, this, [this] {
        progressTimer_->stop();
        if (cancelled_.load())
            return;
        reportProgress();
        emit finished(result_);
    });
    progressTimer_->start();
    thread_->start();
}

void FolderScan::cancel()
{
    cancelled_.store(true);
    progressTimer_->stop();
}

void FolderScan::abandon()
{
    cancel();
    // Connected before the test, so a thread that ends in between is not
    // missed; a second deleteLater() is harmless.
    if (thread_)
        connect(thread_, &QThread::finished, this, &QObject::deleteLater);
    if (!isRunning())
        deleteLater();
}

bool FolderScan::isRunning() const
{
    return thread_ && !thread_->isFinished();
}

void FolderScan::reportProgress()
{
    const int charts = charts_.load(std::memory_order_relaxed);
    if (charts == chartsShown_)
        return;
    chartsShown_ = charts;
    emit progressed(charts);
}

} // namespace songrack

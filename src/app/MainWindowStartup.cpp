// Start-up and reopen: the song list is chosen, checked, loaded into the
// lists and the window opens in its compact look; a folder of charts is read
// into a list in memory on a thread of its own; lists and folders dropped or
// chosen from the menu. And the ways out.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "platform/UserDialogs.h"
#include "ui/ControlTable.h"
#include "ui/Twips.h"
#include "platform/WindowManager.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <numeric>
#include <vector>

namespace songrack {
namespace {

// Descriptions and patterns alternate; only the descriptions are translated.
QString openDialogFilter()
{
    return MainWindow::tr("*.sdt;*.spq(BMS list)") + QStringLiteral("|*.sdt;*.spq|")
           + MainWindow::tr("*.sdt(BMS database file)") + QStringLiteral("|*.sdt|")
           + MainWindow::tr("*.spq(Songrack list file)") + QStringLiteral("|*.spq");
}

bool hasSongListExtension(const QString& path)
{
    const QString extension = path.right(4).toLower();
    return extension == QLatin1String(".sdt") || extension == QLatin1String(".spq");
}

} // namespace

QString MainWindow::songListPathFromUser()
{
    const QString chosen = platform_.dialogs.openFileName(this, openDialogFilter());
    // A cancelled dialog gives the file name of its previous use.
    if (!chosen.isEmpty())
        state_.lastDialogFile = chosen;
    return state_.lastDialogFile;
}

std::optional<int> MainWindow::start()
{
    QString path = arguments_.join(u' ');
    if (path.isEmpty()) {
        hide();
        path = songListPathFromUser();
    }
    if (path.isEmpty())
        return 0;
    return openSongList(path, loaded_);
}

std::optional<int> MainWindow::openSongList(const QString& path, bool reopening)
{
    // Whatever this open brings, a folder still being read is no longer wanted.
    cancelFolderScan();
    // A name that says song list is read as one, even a folder's.
    if (!hasSongListExtension(path) && QFileInfo(path).isDir()) {
        startFolderScan(path, !reopening);
        return std::nullopt;
    }
    hide();

    if (!hasSongListExtension(path)) {
        printError(tr("%1: not a song list (the name must end in .sdt or .spq)").arg(path));
        return 2;
    }

    // The new file is checked before the old list is torn down, so a reopen
    // that fails leaves the program as it was.
    SongListFile file;
    QString failure = file.open(path);
    if (failure.isEmpty() && !file.read(1, nullptr))
        failure = tr("it holds no songs (a song list holds whole records of 219 bytes)");
    if (!failure.isEmpty()) {
        reportError(tr("Cannot load the song list %1: %2").arg(path, failure));
        if (!reopening)
            return 1;
        show();
        return std::nullopt;
    }

    resetToStartLook();
    loadSongList(std::move(file), path);
    return std::nullopt;
}

void MainWindow::resetToStartLook()
{
    setWindowTitle(QStringLiteral("Songrack"));
    // A reopen brings the window back to its start-up look together with the
    // check marks, so the marks and the window always agree.
    if (!ui_.titleBarItem->isChecked())
        platform_.windowManager.setTitleBarVisible(this, true);
    ui_.playerPanelButton->setText(tr("More↓"));
    ui_.listPanelButton->setText(QStringLiteral(">"));
    ui_.playerPanelItem->setChecked(false);
    ui_.listPanelItem->setChecked(false);
    ui_.titleBarItem->setChecked(true);
    setOuterSizeTwips(controls::CompactWidth, controls::CompactHeight);
    ui_.songList->setFixedHeight(40);
    // The knob shows only in the player panel, and the level read talks to
    // the sound server (tens of milliseconds, and the sound libraries' few
    // megabytes): the level is read when the panel next unfolds.
    knobPlaced_ = false;
}

void MainWindow::loadSongList(SongListFile list, const QString& path)
{
    const bool firstList = !loaded_;
    state_.songListFile = std::move(list);
    state_.songListPath = path;

    // The lists hold the trimmed titles; a record's other fields are read
    // again when they are shown. Record 1000, when there is one, is left out:
    // the play order holds no more.
    SongListFile& songs = state_.songListFile;
    bool cut = false;
    QStringList titles = songs.readTitles(PlayQueue::MaxSongs, &cut);
    for (QString& title : titles)
        title = trimSpaces(title);
    engine_->load(static_cast<int>(titles.size()),
                  [this](int recordIndex, SongRecord* record) {
                      readRecord(recordIndex);
                      *record = state_.lastRecord;
                      // The file the record names, which its field alone may not tell.
                      record->chartPath = state_.songListFile.chartPath(recordIndex + 1);
                      return !state_.songListFile.atEnd();
                  },
                  path);
    {
        const QSignalBlocker block(ui_.songList);
        ui_.songList->clear();
        ui_.songList->addItems(titles);
    }
    std::vector<int> slotNumbers(static_cast<size_t>(engine_->queue().loadedSlots()));
    std::iota(slotNumbers.begin(), slotNumbers.end(), 0);
    ui_.indexRows->setNumbers(std::move(slotNumbers));
    ui_.songCountLabel->setText(QString::number(engine_->queue().songCount()));

    selectRow(0);
    selectRow(engine_->queue().position());
    showSelectedDetails();
    if (firstList)
        ui_.songList->setFocus();

    loaded_ = true;
    show();
    emit stateChanged();

    if (cut) {
        const qint64 wholeRecords = songs.wholeRecordCount();
        reportError(tr("%1 holds %2 songs; a song list can show %3, so the last %4 were left out.")
                        .arg(path)
                        .arg(wholeRecords)
                        .arg(PlayQueue::MaxSongs)
                        .arg(wholeRecords - PlayQueue::MaxSongs));
    }
}

// ---------------------------------------------------------------- folders of charts

void MainWindow::startFolderScan(const QString& folder, bool atStartUp)
{
    folderScanAtStartUp_ = atStartUp;
    folderScan_ = new FolderScan(QFileInfo(folder).absoluteFilePath(), this);
    connect(folderScan_, &FolderScan::progressed, this,
            [this](int charts) { ui_.songCountLabel->setText(QString::number(charts)); });
    connect(folderScan_, &FolderScan::finished, this, &MainWindow::folderScanFinished);
    ui_.songCountLabel->setText(QStringLiteral("0"));
    // At start-up the window comes up at once, empty, and fills when the
    // charts have been read; a person with thousands of charts sees the count
    // run meanwhile.
    if (atStartUp) {
        resetToStartLook();
        show();
    }
    folderScan_->start();
}

void MainWindow::cancelFolderScan()
{
    if (!folderScan_)
        return;
    disconnect(folderScan_, nullptr, this, nullptr);
    folderScan_->abandon();
    folderScan_ = nullptr;
    ui_.songCountLabel->setText(QString::number(engine_->queue().songCount()));
}

void MainWindow::folderScanFinished(const FolderScan::Result& result)
{
    folderScan_->deleteLater();
    folderScan_ = nullptr;
    for (const QString& warning : result.warnings)
        printError(warning);

    QString failure;
    if (!result.errors.isEmpty()) {
        // The maker names the folder in its errors; the message names it once.
        failure = result.errors.join(QStringLiteral("; "));
        const QString namedFolder = result.folder + QStringLiteral(": ");
        if (failure.startsWith(namedFolder))
            failure.remove(0, namedFolder.size());
    } else if (result.songs == 0)
        failure = tr("%1 holds no charts (*.bms, *.bme, *.bml or *.pms files, in it or in its subfolders)")
                      .arg(result.folder);
    if (!failure.isEmpty()) {
        reportError(tr("Cannot make a song list of the folder %1: %2").arg(result.folder, failure));
        if (folderScanAtStartUp_ && !loaded_) {
            endProgram(1);
            return;
        }
        ui_.songCountLabel->setText(QString::number(engine_->queue().songCount()));
        return;
    }

    holdWatchWhile([&] {
        SongListFile list;
        list.openBytes(result.listBytes, result.wholeChartPaths);
        if (!folderScanAtStartUp_)
            resetToStartLook();
        loadSongList(std::move(list), result.folder);
    });

    const QString leftOut = leftOutMessage(result);
    if (!leftOut.isEmpty())
        reportError(leftOut);
}

QString MainWindow::leftOutMessage(const FolderScan::Result& result)
{
    using LeftOut = SongListMaker::LeftOut;
    const auto tally = [&](LeftOut kind) -> const SongListMaker::LeftOutTally& {
        return result.leftOut[static_cast<size_t>(kind)];
    };
    // Each kind in a paragraph of its own, its first few cases below it.
    QStringList paragraphs;
    const auto add = [&](LeftOut kind, const QString& sentence) {
        const SongListMaker::LeftOutTally& t = tally(kind);
        QStringList lines { sentence };
        for (const QString& example : t.first)
            lines << QStringLiteral("  ") + example;
        if (t.count > t.first.size())
            lines << QStringLiteral("  ") + tr("… and %1 more").arg(t.count - t.first.size());
        paragraphs << lines.join(u'\n');
    };
    if (const int n = tally(LeftOut::OverLimit).count)
        add(LeftOut::OverLimit,
            tr("%1 holds more charts than a song list can show: the first %2 were loaded and the "
               "other %3 were left out. Open one folder of at most %2 charts at a time, or make "
               "several lists with songrack-mklist.")
                .arg(result.folder)
                .arg(PlayQueue::MaxSongs)
                .arg(n));
    if (const int n = tally(LeftOut::Unreadable).count)
        add(LeftOut::Unreadable,
            n == 1 ? tr("1 chart under %1 could not be read and was left out:").arg(result.folder)
                   : tr("%1 charts under %2 could not be read and were left out:").arg(n).arg(result.folder));
    // A list in memory keeps every path whole, so a path that does not fit
    // leaves nothing out here; only a written list has that reason.
    if (const int n = tally(LeftOut::SkippedPlace).count)
        add(LeftOut::SkippedPlace,
            n == 1 ? tr("1 place under %1 was skipped: folders that cannot be read, links that lead back into "
                        "the folder, or named pipes, sockets or devices with a chart's name.")
                         .arg(result.folder)
                   : tr("%1 places under %2 were skipped: folders that cannot be read, links that lead back into "
                        "the folder, or named pipes, sockets or devices with a chart's name.")
                         .arg(n)
                         .arg(result.folder));
    return paragraphs.join(u'\n');
}

void MainWindow::openFolderChosen()
{
    const QString folder = platform_.dialogs.existingFolder(this);
    if (!folder.isEmpty())
        openChosenPath(folder);
}

void MainWindow::openChosenPath(const QString& path)
{
    if (!QFileInfo(path).isDir() && !hasSongListExtension(path)) {
        reportError(tr("Cannot open %1: it is neither a song list (the name must end in .sdt or .spq) "
                       "nor a folder of charts")
                        .arg(path));
        return;
    }
    // Chosen in a running window, a list that cannot be loaded never ends the program.
    holdWatchWhile([&] { openSongList(path, true); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: open after it has.
    const QString path = urls.first().toLocalFile();
    QTimer::singleShot(0, this, [this, path] { openChosenPath(path); });
}

void MainWindow::openListClicked()
{
    std::optional<int> ended;
    holdWatchWhile([&] { ended = start(); });
    if (ended)
        endProgram(*ended);
}

void MainWindow::holdWatchWhile(const std::function<void()>& changeList)
{
    // The watch would read from a list being replaced: it waits until the new one is in.
    engine_->holdTicks();
    changeList();
    engine_->resumeTicks();
}

void MainWindow::endProgram(int status, const QString& message)
{
    if (!message.isEmpty())
        printError(message);
    emit endRequested(status);
}

void MainWindow::quitPlayerAndEnd()
{
    engine_->quitPlayer();
    emit endRequested(0);
}

void MainWindow::exitChosen()
{
    endProgram(0);
}

} // namespace songrack

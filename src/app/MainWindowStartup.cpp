// Start-up and reopen: the song list is chosen, checked, loaded into the
// lists and the window opens in its compact look. And the ways out.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserDialogs.h"
#include "playback/PlayerCommand.h"
#include "ui/ControlTable.h"
#include "ui/Twips.h"
#include "platform/WindowManager.h"

#include <QAction>
#include <QLabel>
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
    const bool reopening = loaded_;
    hide();

    QString path = arguments_.join(u' ');
    if (path.isEmpty())
        path = songListPathFromUser();
    if (path.isEmpty())
        return 0;

    const QString extension = path.right(4).toLower();
    if (extension != QLatin1String(".sdt") && extension != QLatin1String(".spq")) {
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
    state_.pictureOption = QStringLiteral(" -a+");
    state_.scoreOption = QStringLiteral(" -w+");
    state_.programDirectory = programDirectoryAtStart_;

    state_.songListFile = std::move(file);
    state_.songListPath = path;
    state_.listExtension = extension;

    // The lists hold the trimmed titles; a record's other fields are read
    // again when they are shown. Record 1000, when there is one, is left out:
    // the play order holds no more.
    SongListFile& songs = state_.songListFile;
    bool cut = false;
    QStringList titles = songs.readTitles(PlayQueue::MaxSongs, &cut);
    for (QString& title : titles)
        title = trimSpaces(title);
    state_.queue.load(static_cast<int>(titles.size()));
    {
        const QSignalBlocker block(ui_.songList);
        ui_.songList->clear();
        ui_.songList->addItems(titles);
    }
    std::vector<int> slotNumbers(static_cast<size_t>(state_.queue.loadedSlots()));
    std::iota(slotNumbers.begin(), slotNumbers.end(), 0);
    ui_.indexRows->setNumbers(std::move(slotNumbers));
    ui_.songCountLabel->setText(QString::number(state_.queue.songCount()));

    selectRow(0);
    selectRow(state_.queue.position());
    showSelectedDetails();
    if (!reopening)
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
    return std::nullopt;
}

void MainWindow::openListClicked()
{
    // The watch would read from the closed file: it waits until the new list is in.
    const bool watching = ui_.watchTimer->isActive();
    ui_.watchTimer->stop();
    const std::optional<int> ended = start();
    if (ended) {
        endProgram(*ended);
        return;
    }
    if (watching && state_.playing)
        ui_.watchTimer->start();
}

void MainWindow::endProgram(int status, const QString& message)
{
    if (!message.isEmpty())
        printError(message);
    emit endRequested(status);
}

void MainWindow::quitPlayerAndEnd()
{
    const PlayerCommand quit = quitCommand(state_.programDirectory.isEmpty() ? programDirectoryAtStart_
                                                                             : state_.programDirectory);
    state_.playerCommand = quit.toList();
    // The close is never refused, not even when the player cannot be started.
    const QString failure = startCommand(quit, ShowNormal);
    if (!failure.isEmpty())
        printError(QStringLiteral("%1: %2").arg(quit.program, failure));
    emit endRequested(0);
}

void MainWindow::exitChosen()
{
    endProgram(0);
}

} // namespace songrack

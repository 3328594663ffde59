// Play, stop, the player options, previous / next, the end-of-song watch and
// the shuffle switch.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "platform/Clock.h"
#include "platform/ExecutableKind.h"
#include "platform/ProcessLauncher.h"
#include "platform/WindowLister.h"
#include "playback/PlayerCommand.h"
#include "playback/PlayerLocation.h"
#include "playback/PlayerWindowWatch.h"
#include "ui/ButtonColour.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace songrack {

namespace {
QString playTip()
{
    return MainWindow::tr("Play");
}
QString restartTip()
{
    return MainWindow::tr("From the start of this song");
}
QString startingTip()
{
    return MainWindow::tr("From the start of this song (waiting for the player to start)");
}
// The longest a play waits for the quit before it to end. A Windows
// player's first run makes Wine's prefix inside the quit command (15 to 20 s
// measured), and a play started before it ends would be closed by it: for a
// Windows player the wait is bounded by the start limit instead.
constexpr int QuitWaitLimitMs = 5000;

int quitWaitLimitMs(const QString& player)
{
    if (isWindowsProgram(classifyExecutableFile(player).kind))
        return static_cast<int>(LaunchWatch::StartLimitMs);
    return QuitWaitLimitMs;
}
} // namespace

// The play button's name for assistive tools follows its tool tip.
void MainWindow::setPlayButtonTip(const QString& tip)
{
    ui_.playButton->setToolTip(tip);
    ui_.playButton->setAccessibleName(tip);
}

bool MainWindow::playCurrentSong()
{
    // The quit ends whatever the player is doing; a failure here is told once,
    // by the play command below.
    const QString quitFailure = startCommand(quitCommand(state_.programDirectory), ShowMinimized);
    if (!quitFailure.isEmpty())
        printError(QStringLiteral("%1: %2").arg(playerProgram(state_.programDirectory), quitFailure));

    const PlayQueue& queue = state_.queue;
    const int position = queue.position();
    ui_.positionLabel->setText(QString::number(position + 1));
    selectRow(position);

    readRecord(queue.currentRecordIndex());
    if (state_.songListFile.atEnd()) {
        // The file was cut short since loading: there is no chart to name,
        // and an empty command would only send the watch round and round.
        stopAfterFailedLaunch(tr("Cannot play song %1: %2 no longer holds its record (the file was cut short)")
                                  .arg(position + 1)
                                  .arg(state_.songListPath));
        return false;
    }

    if (!ui_.playerPanelItem->isChecked() && ui_.titleBarItem->isChecked() && !ui_.listPanelItem->isChecked())
        setWindowTitle(state_.lastRecord.title);

    const PlayerCommand play = playCommand(state_.programDirectory, state_.pictureOption, state_.scoreOption,
                                           state_.lastRecord.chartPath);
    state_.playerCommand = play.toList();
    launchWatch_.launchRequested(platform_.clock.nowMs());
    setPlayButtonTip(startingTip());

    // The play starts once the quit has ended: started together, a quit
    // that runs late (Wine starts waiting programs in any order) would close
    // the song that has just begun.
    const quint64 launch = ++launchNumber_;
    launchFailed_ = false;
    QPointer<MainWindow> self(this);
    platform_.launcher.afterLastStartEnds(quitWaitLimitMs(play.program), [self, launch, play] {
        if (self)
            self->startPlayCommand(launch, play);
    });
    return !launchFailed_;
}

void MainWindow::startPlayCommand(quint64 launch, const PlayerCommand& play)
{
    // A later launch, or Stop, came while the quit was running.
    if (launch != launchNumber_)
        return;
    launchWatch_.launchStarted();
    const QString failure = startCommand(play, ShowNormal);
    if (failure.isEmpty()) {
        startLookTimer_->start();
        return;
    }
    launchFailed_ = true;
    QString text = tr("Cannot start the player %1: %2").arg(play.program, failure);
    if (!QFileInfo::exists(play.program))
        text += QStringLiteral(" (%1)").arg(missingPlayerHint(locatePlayer(state_.programDirectory)));
    stopAfterFailedLaunch(text);
    emit stateChanged();
}

void MainWindow::stopAfterFailedLaunch(const QString& text)
{
    // Play stops here rather than racing through the list song after song.
    state_.playing = false;
    ui_.watchTimer->stop();
    startLookTimer_->stop();
    setPlayButtonTip(playTip());
    reportError(text);
}

void MainWindow::playClicked()
{
    setPlayButtonTip(restartTip());
    if (playCurrentSong()) {
        state_.playing = true;
        ui_.watchTimer->start();
    }
    moveFocusToSink();
    emit stateChanged();
}

void MainWindow::stopClicked()
{
    ++launchNumber_;
    state_.queue.rewind();
    state_.playing = false;
    ui_.watchTimer->stop();
    startLookTimer_->stop();
    const PlayerCommand quit = quitCommand(state_.programDirectory);
    state_.playerCommand = quit.toList();
    const QString failure = startCommand(quit, ShowNormal);
    if (!failure.isEmpty())
        printError(QStringLiteral("%1: %2").arg(quit.program, failure));
    setPlayButtonTip(playTip());
    moveFocusToSink();
    emit stateChanged();
}

namespace {

// A player option switch: the option flips between its two words and the
// button's colour shows which; the running player is not told.
void flipOption(QString& option, QPushButton* button, const QString& off, const QString& on,
                const QColor& onColour, const QColor& offColour)
{
    const bool wasOff = option == off;
    option = wasOff ? on : off;
    songrack::setBackColour(button, wasOff ? onColour : offColour);
}

} // namespace

void MainWindow::scoreClicked()
{
    flipOption(state_.scoreOption, ui_.scoreButton, QStringLiteral(" -w-"), QStringLiteral(" -w+"),
               QColor(180, 180, 180), QColor(50, 50, 50));
    moveFocusToSink();
}

void MainWindow::pictureClicked()
{
    flipOption(state_.pictureOption, ui_.pictureButton, QStringLiteral(" -a-"), QStringLiteral(" -a+"),
               QColor(212, 220, 125), QColor(60, 60, 40));
    moveFocusToSink();
}

// After Previous or Next: while playing the new song starts (a launch that
// fails stops play itself), and its row is selected and shown.
void MainWindow::showMove()
{
    if (state_.playing)
        playCurrentSong();
    selectRow(state_.queue.position());
    showSelectedDetails();
    moveFocusToSink();
    emit stateChanged();
}

void MainWindow::previousClicked()
{
    state_.queue.previous();
    showMove();
}

void MainWindow::nextClicked()
{
    if (state_.queue.next() == PlayQueue::Step::EndOfList)
        stopClicked();
    showMove();
}

void MainWindow::songDoubleClicked()
{
    const int row = ui_.songList->currentRow();
    // No row selected (right after a shuffle rebuild): nothing to play.
    if (row < 0)
        return;
    state_.queue.setPosition(row);
    if (state_.playing)
        playCurrentSong();
    emit stateChanged();
}

void MainWindow::loopClicked()
{
    state_.queue.toggleLoop();
    songrack::setBackColour(ui_.loopButton, state_.queue.loop() ? QColor(0, 255, 0) : QColor(0, 128, 0));
    moveFocusToSink();
    emit stateChanged();
}

// Any top-level window whose title begins with PLAY. The window found last
// is asked first, alone: while a song plays, a tick costs one small round
// trip instead of a scan of every window on the screen.
bool MainWindow::playerWindowThere()
{
    WindowLister& windows = platform_.windows;
    if (playerWindow_) {
        const std::optional<QString> title = windows.titleOf(*playerWindow_);
        if (title && isPlayerWindowTitle(*title))
            return true;
        playerWindow_.reset();
    }
    for (const WindowLister::TitledWindow& w : windows.topLevelWindows()) {
        if (isPlayerWindowTitle(w.title)) {
            playerWindow_ = w.id;
            return true;
        }
    }
    return false;
}

// Between the watch's ticks, while a started player has not shown its window
// yet: a song shorter than a tick, or one closed at once, is then still
// counted as shown, and so as over once it is gone. These looks never move
// play on; only the ticks do.
void MainWindow::lookForStartedPlayer()
{
    if (!state_.playing || !launchWatch_.awaitingWindow()) {
        startLookTimer_->stop();
        return;
    }
    if (!playerWindowThere())
        return;
    launchWatch_.windowSeen();
    startLookTimer_->stop();
    setPlayButtonTip(restartTip());
}

void MainWindow::checkPlayerWindow()
{
    const bool found = playerWindowThere();
    // Set only on a change: every change repaints and tells assistive tools.
    if (ui_.playerWindowSeenBox->isChecked() != found)
        ui_.playerWindowSeenBox->setChecked(found);

    switch (launchWatch_.tick(found, platform_.clock.nowMs())) {
    case LaunchWatch::Verdict::Starting:
        break;
    case LaunchWatch::Verdict::Playing:
        startLookTimer_->stop();
        if (ui_.playButton->toolTip() != restartTip())
            setPlayButtonTip(restartTip());
        break;
    case LaunchWatch::Verdict::Over:
        nextClicked();
        break;
    case LaunchWatch::Verdict::NeverShown:
        stopAfterFailedLaunch(tr("The player %1 showed no PLAY window within %2 seconds of being "
                                 "started, so play has stopped.")
                                  .arg(state_.playerCommand.value(0))
                                  .arg(LaunchWatch::StartLimitMs / 1000));
        emit stateChanged();
        break;
    }
}

void MainWindow::shuffleClicked()
{
    ui_.songList->hide();
    state_.queue.toggleShuffle();
    songrack::setBackColour(ui_.shuffleButton, state_.queue.shuffle() ? QColor(255, 0, 255) : QColor(128, 0, 128));
    fillLists();
    ui_.songList->show();
    moveFocusToSink();
    emit stateChanged();
}

// The song list and the hidden index list in play order. The rebuild
// leaves no row selected; clearing the list is no click.
void MainWindow::fillLists()
{
    const QSignalBlocker block(ui_.songList);
    const PlayQueue& queue = state_.queue;
    QStringList titles;
    std::vector<int> indexes;
    indexes.reserve(static_cast<size_t>(queue.songCount()));
    for (int position = 0; position < queue.songCount(); ++position) {
        const int index = queue.recordIndexAt(position);
        readRecord(index);
        titles.append(state_.lastRecord.title);
        indexes.push_back(index);
    }
    ui_.songList->clear();
    ui_.songList->addItems(titles);
    ui_.indexRows->setNumbers(std::move(indexes));
    ui_.songList->setCurrentRow(-1);
}

} // namespace songrack

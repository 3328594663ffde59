// The playback buttons as intents to the engine, and what the engine says
// shown in the window: the play button's tip, the position, the title bar,
// the hidden check box, messages.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "ui/ButtonColour.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
} // namespace

void MainWindow::connectEngine()
{
    PlaybackEngine* e = engine_;
    connect(e, &PlaybackEngine::songChosen, this, [this](int position) {
        ui_.positionLabel->setText(QString::number(position + 1));
        selectRow(position);
    });
    connect(e, &PlaybackEngine::songLaunched, this, &MainWindow::showLaunch);
    connect(e, &PlaybackEngine::moved, this, &MainWindow::showMove);
    connect(e, &PlaybackEngine::played, this, &MainWindow::moveFocusToSink);
    connect(e, &PlaybackEngine::stopped, this, &MainWindow::moveFocusToSink);
    connect(e, &PlaybackEngine::phaseChanged, this, &MainWindow::showPhase);
    connect(e, &PlaybackEngine::playerWindowLooked, this, [this](bool found) {
        // Set only on a change: every change repaints and tells assistive tools.
        if (ui_.playerWindowSeenBox->isChecked() != found)
            ui_.playerWindowSeenBox->setChecked(found);
    });
    connect(e, &PlaybackEngine::loopChanged, this, &MainWindow::showLoop);
    connect(e, &PlaybackEngine::shuffleChanged, this, &MainWindow::showShuffle);
    connect(e, &PlaybackEngine::failed, this, &MainWindow::reportError);
    connect(e, &PlaybackEngine::warning, this, [](const QString& text) { printError(text); });
    connect(e, &PlaybackEngine::stateChanged, this, &MainWindow::stateChanged);
}

// The play button's name for assistive tools follows its tool tip.
void MainWindow::setPlayButtonTip(const QString& tip)
{
    ui_.playButton->setToolTip(tip);
    ui_.playButton->setAccessibleName(tip);
}

void MainWindow::showPhase(PlaybackEngine::Phase phase)
{
    switch (phase) {
    case PlaybackEngine::Phase::Stopped: setPlayButtonTip(playTip()); break;
    case PlaybackEngine::Phase::Starting: setPlayButtonTip(startingTip()); break;
    case PlaybackEngine::Phase::Shown:
        if (ui_.playButton->toolTip() != restartTip())
            setPlayButtonTip(restartTip());
        break;
    }
}

// The song's title in the title bar, when only the title bar shows it.
void MainWindow::showLaunch()
{
    if (!ui_.playerPanelItem->isChecked() && ui_.titleBarItem->isChecked() && !ui_.listPanelItem->isChecked())
        setWindowTitle(state_.lastRecord.title);
}

// After Previous, Next or a song's end: the new position's row is selected
// and shown.
void MainWindow::showMove(int position)
{
    selectRow(position);
    showSelectedDetails();
    moveFocusToSink();
}

void MainWindow::playClicked()
{
    // While a folder given at start-up is still being read there is nothing to play.
    if (!loaded_)
        return;
    engine_->play();
}

void MainWindow::stopClicked()
{
    engine_->stop();
}

void MainWindow::scoreClicked()
{
    const bool on = engine_->toggleScore();
    songrack::setBackColour(ui_.scoreButton, on ? QColor(180, 180, 180) : QColor(50, 50, 50));
    moveFocusToSink();
}

void MainWindow::pictureClicked()
{
    const bool on = engine_->togglePicture();
    songrack::setBackColour(ui_.pictureButton, on ? QColor(212, 220, 125) : QColor(60, 60, 40));
    moveFocusToSink();
}

void MainWindow::previousClicked()
{
    engine_->previous();
}

void MainWindow::nextClicked()
{
    engine_->next();
}

void MainWindow::songDoubleClicked()
{
    const int row = ui_.songList->currentRow();
    // No row selected (right after a shuffle rebuild): nothing to play.
    if (row < 0)
        return;
    engine_->playAt(row);
}

void MainWindow::loopClicked()
{
    engine_->toggleLoop();
}

void MainWindow::showLoop(bool loop)
{
    songrack::setBackColour(ui_.loopButton, loop ? QColor(0, 255, 0) : QColor(0, 128, 0));
    moveFocusToSink();
}

void MainWindow::checkPlayerWindow()
{
    engine_->tick();
}

void MainWindow::shuffleClicked()
{
    engine_->toggleShuffle();
}

void MainWindow::showShuffle(bool shuffle)
{
    ui_.songList->hide();
    songrack::setBackColour(ui_.shuffleButton, shuffle ? QColor(255, 0, 255) : QColor(128, 0, 128));
    fillLists();
    ui_.songList->show();
    moveFocusToSink();
}

// The song list and the hidden index list in play order. The rebuild
// leaves no row selected; clearing the list is no click.
void MainWindow::fillLists()
{
    const QSignalBlocker block(ui_.songList);
    const PlayQueue& queue = engine_->queue();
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

// Play, stop, the player options, previous / next, the end-of-song watch and
// the shuffle switch.

#include "app/MainWindow.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserDialogs.h"
#include "platform/WindowLister.h"
#include "playback/PlayerCommand.h"
#include "playback/PlayerWindowWatch.h"
#include "playback/Shuffle.h"
#include "songlist/SongRecord.h"
#include "ui/ButtonColour.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace songrack {

namespace {
const QString PlayTip = QStringLiteral("再生");
const QString RestartTip = QStringLiteral("この曲の始めから");
} // namespace

bool MainWindow::PlayCurrentSong()
{
    // The quit ends whatever the player is doing; a failure here is told once,
    // by the play command below.
    const QString quitFailure = startCommand(quitCommand(state_.programDirectory), ShowMinimized);
    if (!quitFailure.isEmpty())
        std::fprintf(stderr, "songrack: %s: %s\n", qPrintable(playerProgram(state_.programDirectory)),
                     qPrintable(quitFailure));

    const int position = state_.currentPosition;
    Label7->setText(QString::number(position + 1));
    selectRow(position);

    int recordNumber = position + 1;
    if (state_.shuffle == 1 && position >= 0 && position < lt->count())
        recordNumber = lt->item(position)->text().toInt() + 1;
    readRecord(recordNumber);
    if (state_.songListFile.atEnd()) {
        // The file was cut short since loading: there is no chart to name,
        // and an empty command would only send the watch round and round.
        reportLaunchFailure(QStringLiteral("Cannot play song %1: %2 no longer holds its record (the file was cut short)")
                                .arg(position + 1)
                                .arg(state_.songListPath));
        return false;
    }

    if (!m_play->isChecked() && m_tb->isChecked() && !m_list->isChecked())
        setWindowTitle(state_.recordBuffer.title);

    const PlayerCommand play = playCommand(state_.programDirectory, state_.pictureOption, state_.scoreOption,
                                           state_.recordBuffer.chartPath);
    state_.playerCommand = play.toList();
    const QString failure = startCommand(play, ShowNormal);
    if (failure.isEmpty())
        return true;
    reportLaunchFailure(QStringLiteral("Cannot start the player %1: %2").arg(play.program, failure));
    return false;
}

void MainWindow::reportLaunchFailure(const QString& text)
{
    // Play stops here rather than racing through the list song after song.
    haltAfterFailedLaunch();
    std::fprintf(stderr, "songrack: %s\n", qPrintable(text));
    platform_.dialogs.message(this, text);
}

void MainWindow::haltAfterFailedLaunch()
{
    state_.playing = 0;
    Timer1->stop();
    Command5->setToolTip(PlayTip);
}

void MainWindow::Command5_Click()
{
    Command5->setToolTip(RestartTip);
    if (PlayCurrentSong()) {
        state_.playing = 1;
        Timer1->start();
    }
    focusSink();
    emit stateChanged();
}

void MainWindow::Command8_Click()
{
    state_.currentPosition = 0;
    state_.playing = 0;
    Timer1->stop();
    const PlayerCommand quit = quitCommand(state_.programDirectory);
    state_.playerCommand = quit.toList();
    const QString failure = startCommand(quit, ShowNormal);
    if (!failure.isEmpty())
        std::fprintf(stderr, "songrack: %s: %s\n", qPrintable(quit.program), qPrintable(failure));
    Command5->setToolTip(PlayTip);
    focusSink();
    emit stateChanged();
}

namespace {

// A player option switch: the option flips between its two texts and the
// button's colour shows which; the running player is not told.
void flipOption(QString& option, QPushButton* button, const QString& off, const QString& on,
                const QColor& onColour, const QColor& offColour)
{
    const bool wasOff = option == off;
    option = wasOff ? on : off;
    songrack::setBackColour(button, wasOff ? onColour : offColour);
}

} // namespace

void MainWindow::Command10_Click()
{
    flipOption(state_.scoreOption, Command10, QStringLiteral(" -w-"), QStringLiteral(" -w+"), QColor(180, 180, 180),
               QColor(50, 50, 50));
    focusSink();
}

void MainWindow::Command12_Click()
{
    flipOption(state_.pictureOption, Command12, QStringLiteral(" -a-"), QStringLiteral(" -a+"),
               QColor(212, 220, 125), QColor(60, 60, 40));
    focusSink();
}

// After Previous or Next: while playing the new song starts (a launch that
// fails stops play itself), and its row is selected and shown.
void MainWindow::showMove()
{
    if (state_.playing == 1)
        PlayCurrentSong();
    selectRow(state_.currentPosition);
    List1_Click();
    focusSink();
    emit stateChanged();
}

void MainWindow::Command6_Click()
{
    state_.currentPosition -= 1;
    if (state_.currentPosition == -1)
        state_.currentPosition = 0;
    showMove();
}

void MainWindow::Command7_Click()
{
    state_.currentPosition += 1;
    if (state_.currentPosition == state_.songCount) {
        state_.currentPosition = 0;
        if (state_.loop == 0)
            Command8_Click();
    }
    showMove();
}

void MainWindow::List1_DblClick()
{
    const int row = List1->currentRow();
    // No row selected (right after a shuffle rebuild): nothing to play.
    if (row < 0)
        return;
    state_.currentPosition = row;
    if (state_.playing == 1)
        PlayCurrentSong();
    emit stateChanged();
}

void MainWindow::Command4_Click()
{
    if (state_.loop == 0) {
        state_.loop = 1;
        songrack::setBackColour(Command4, QColor(0, 255, 0));
    } else {
        state_.loop = 0;
        songrack::setBackColour(Command4, QColor(0, 128, 0));
    }
    focusSink();
    emit stateChanged();
}

void MainWindow::Timer1_Timer()
{
    Check3->setChecked(false);
    bool found = false;
    for (const QString& title : platform_.windows.topLevelTitles()) {
        if (!FindPlayerWindow(title, &found))
            break;
    }
    if (found)
        Check3->setChecked(true);
    if (!Check3->isChecked())
        Command7_Click();
}

void MainWindow::Command2_Click()
{
    List1->hide();
    {
        // The rebuild leaves no row selected; clearing the list is no click.
        const QSignalBlocker block(List1);
        if (state_.shuffle == 0) {
            state_.shuffle = 1;
            songrack::setBackColour(Command2, QColor(255, 0, 255));
            shuffleOrder(state_.orderTable, state_.songCount, state_.random);
            lt->clear();
            List1->clear();
            for (int i = 0; i < state_.songCount; ++i) {
                const int index = state_.orderTable[static_cast<size_t>(i)];
                readRecord(index + 1);
                List1->addItem(state_.recordBuffer.title);
                lt->addItem(QString::number(index));
            }
        } else {
            state_.shuffle = 0;
            songrack::setBackColour(Command2, QColor(128, 0, 128));
            lt->clear();
            List1->clear();
            for (int i = 0; i < state_.songCount; ++i) {
                lt->addItem(QString::number(i));
                readRecord(i + 1);
                List1->addItem(state_.recordBuffer.title);
            }
        }
        List1->setCurrentRow(-1);
    }
    List1->show();
    focusSink();
    emit stateChanged();
}

} // namespace songrack

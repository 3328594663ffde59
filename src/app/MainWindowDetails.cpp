// The details display: the record of the selected row of the song list,
// read again from the file every time.

#include "app/MainWindow.h"
#include "songlist/DetailsText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace songrack {
namespace {

// Flags 0 to 2 are the box's states; anything else shows an empty box.
Qt::CheckState flagState(std::uint8_t flag)
{
    switch (flag) {
    case 1: return Qt::Checked;
    case 2: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

} // namespace

void MainWindow::showSelectedDetails()
{
    const int row = ui_.songList->currentRow();
    // No row selected (right after a shuffle rebuild): nothing to show.
    if (!engine_->queue().holds(row))
        return;
    readRecord(engine_->queue().recordIndexAt(row));
    const SongRecord& record = state_.lastRecord;

    ui_.titleField->setText(trimSpaces(record.title));
    ui_.genreField->setText(trimSpaces(record.genre));
    ui_.artistField->setText(trimSpaces(record.artist));
    ui_.playerField->setText(QString::number(record.player));
    // Setting a box from code runs its click handler, which shows this same
    // row again; that inner display finds the boxes already right.
    ui_.bmpFlagBox->setCheckState(flagState(record.bmpFlag));
    ui_.midiFlagBox->setCheckState(flagState(record.midiFlag));
    for (QLabel* label : ui_.rankLabels)
        label->hide();
    if (record.rank < ui_.rankLabels.size())
        ui_.rankLabels[record.rank]->show();
    ui_.bpmField->setText(bpmText(record.bpm));
    ui_.levelField->setText(QString::number(record.level));
    ui_.positionLabel->setText(QString::number(engine_->queue().position() + 1));
}

} // namespace songrack

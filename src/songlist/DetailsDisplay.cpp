// The details display: the record of the selected row of the display list,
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

void MainWindow::List1_Click()
{
    const int row = List1->currentRow();
    // No row selected (right after a shuffle rebuild): nothing to show.
    if (row < 0 || row >= lt->count())
        return;
    readRecord(lt->item(row)->text().toInt() + 1);
    const SongRecord& record = state_.recordBuffer;

    Text1[0]->setText(trimSpaces(record.title));
    Text1[1]->setText(trimSpaces(record.genre));
    Text1[2]->setText(trimSpaces(record.artist));
    Text4->setText(QString::number(record.player));
    // Setting a box from code runs its click handler, which shows this same
    // row again; that inner display finds the boxes already right.
    Check1->setCheckState(flagState(record.bmpFlag));
    Check2->setCheckState(flagState(record.midiFlag));
    for (QLabel* label : rankp)
        label->hide();
    if (record.rank < rankp.size())
        rankp[record.rank]->show();
    Text2->setText(bpmText(record.bpm));
    Text5->setText(QString::number(record.level));
    Label7->setText(QString::number(state_.currentPosition + 1));
}

void MainWindow::Check1_Click()
{
    List1_Click();
}

void MainWindow::Check2_Click()
{
    List1_Click();
}

} // namespace songrack

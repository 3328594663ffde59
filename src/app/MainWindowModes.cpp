// The fold-out panels, the title bar, always-on-top, the minimise button,
// moving the window by its body, the context menu and the colour dialog.
// Each mode's state is its menu item's check mark.

#include "app/MainWindow.h"
#include "platform/PointerControl.h"
#include "platform/WindowManager.h"
#include "ui/ColourDialog.h"
#include "ui/ControlTable.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace songrack {

void MainWindow::togglePlayerPanel()
{
    const bool unfold = !ui_.playerPanelItem->isChecked();
    if (unfold) {
        preparePlayerPanel();
        ensureVolumeKnobPlaced(); // the knob lives in the player panel
    }
    ui_.playerPanelItem->setChecked(unfold);
    setOuterSizeTwips(outerWidthTwips_,
                      outerHeightTwips_ + (unfold ? controls::PlayerPanelHeight : -controls::PlayerPanelHeight));
    ui_.songList->setFixedHeight(unfold ? 220 : 40);
    ui_.playerPanelButton->setText(unfold ? tr("Less↑") : tr("More↓"));
    moveFocusToSink();
}

void MainWindow::toggleListPanel()
{
    const bool unfold = !ui_.listPanelItem->isChecked();
    ui_.listPanelItem->setChecked(unfold);
    setOuterSizeTwips(outerWidthTwips_ + (unfold ? controls::ListPanelWidth : -controls::ListPanelWidth),
                      outerHeightTwips_);
    ui_.listPanelButton->setText(unfold ? QStringLiteral("<") : QStringLiteral(">"));
    moveFocusToSink();
}

void MainWindow::toggleTitleBar()
{
    // The style changes before the height, in both directions, so the new
    // outer height is measured against the new frame.
    const bool show = !ui_.titleBarItem->isChecked();
    if (!show)
        preparePlayerPanel(); // the panel's top edge comes into the window
    ui_.titleBarItem->setChecked(show);
    platform_.windowManager.setTitleBarVisible(this, show);
    setOuterSizeTwips(outerWidthTwips_,
                      outerHeightTwips_ + (show ? controls::TitleBarHeight : -controls::TitleBarHeight));
    if (show && engine_->playing())
        setWindowTitle(state_.lastRecord.title);
}

void MainWindow::toggleAlwaysOnTop()
{
    const bool onTop = !ui_.alwaysOnTopItem->isChecked();
    ui_.alwaysOnTopItem->setChecked(onTop);
    platform_.windowManager.setAlwaysOnTop(this, onTop);
}

// A desktop without an above state ignores the request: a ticked item would
// claim a state the window is not in. Asked again whenever the menu opens,
// since the window manager can be replaced while the program runs.
void MainWindow::describeDesktopOffers()
{
    const bool offered = platform_.windowManager.offersAlwaysOnTop(this);
    ui_.alwaysOnTopItem->setEnabled(offered);
    if (!offered && ui_.alwaysOnTopItem->isChecked()) {
        // Released, so a later window manager that offers it starts from
        // what the item shows.
        ui_.alwaysOnTopItem->setChecked(false);
        platform_.windowManager.setAlwaysOnTop(this, false);
    }
    ui_.alwaysOnTopItem->setToolTip(offered ? QString()
                                            : tr("This desktop does not offer keeping a window above the others"));
}

void MainWindow::minimiseClicked()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::showColourDialog()
{
    if (!colourDialog_) {
        QPointer<MainWindow> self(this);
        colourDialog_ = new ColourDialog([self](const QColor& colour) {
            if (self)
                self->setBackColour(colour);
        });
    }
    colourDialog_->hide();
    colourDialog_->show();
    colourDialog_->raise();
}

// ---------------------------------------------------------------- gestures
// The window has no menu bar and can lose its title bar: a left press on its
// body moves it and a right press opens the context menu. The drag tests
// the left button's bit and the menu the whole value, so left and right
// together start the drag and open no menu.

void MainWindow::startWindowDrag()
{
    platform_.windowManager.startMove(this);
}

void MainWindow::showContextMenu(const QPoint& globalPos)
{
    ui_.contextMenu->exec(globalPos);
}

void MainWindow::backgroundPressed(Qt::MouseButtons buttons, QPoint at)
{
    if (buttons & Qt::LeftButton)
        startWindowDrag();
    if (buttons == Qt::RightButton)
        showContextMenu(mapToGlobal(at));
}

// The position and the song count: a drag, and the menu at the mouse.
void MainWindow::counterPressed(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        startWindowDrag();
    if (buttons == Qt::RightButton)
        showContextMenu(platform_.pointer.cursorPos());
}

// The bands and the details' captions: only the menu.
void MainWindow::bandPressed(Qt::MouseButtons buttons)
{
    if (buttons == Qt::RightButton)
        showContextMenu(platform_.pointer.cursorPos());
}

} // namespace songrack

// Moving the window by its body and the context menu: the window has no
// menu bar and can lose its title bar, so these gestures stand in for both.

#include "app/MainWindow.h"
#include "platform/PointerControl.h"
#include "platform/WindowManager.h"

#include <QMenu>

namespace songrack {
namespace {
constexpr int LeftButton = 1;
constexpr int RightButton = 2;
} // namespace

void MainWindow::startWindowDrag()
{
    platform_.windowManager.startMove(this);
}

void MainWindow::showContextMenu(const QPoint& globalPos)
{
    menu->exec(globalPos);
}

// The drag tests one bit and the menu the whole value: left and right
// together start the drag and open no menu.
void MainWindow::Form_MouseDown(int button, int, float x, float y)
{
    if (button & LeftButton)
        startWindowDrag();
    if (button == RightButton)
        showContextMenu(mapToGlobal(QPoint(int(x), int(y))));
}

void MainWindow::Label6_MouseDown(int button, int, float, float)
{
    if (button & LeftButton)
        startWindowDrag();
    if (button == RightButton)
        showContextMenu(platform_.pointer.cursorPos());
}

void MainWindow::Label7_MouseDown(int button, int shift, float x, float y)
{
    Label6_MouseDown(button, shift, x, y);
}

void MainWindow::Frame2_MouseDown(int button, int, float, float)
{
    if (button == RightButton)
        showContextMenu(platform_.pointer.cursorPos());
}

void MainWindow::Frame3_MouseDown(int button, int shift, float x, float y)
{
    Frame2_MouseDown(button, shift, x, y);
}

void MainWindow::Label1_MouseDown(int, int button, int shift, float x, float y)
{
    Frame2_MouseDown(button, shift, x, y);
}

} // namespace songrack

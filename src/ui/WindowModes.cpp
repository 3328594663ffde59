// The fold-out panels, the title bar, always-on-top and the minimise button.
// Each mode's state is its menu item's check mark.

#include "app/MainWindow.h"
#include "ui/WindowStyle.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>

namespace songrack {
namespace {
constexpr int PlayerPanelTwips = 2780;
constexpr int ListPanelTwips = 2600;
constexpr int TitleBarTwips = 280;
} // namespace

// Grows the window by 2780 twips, about 185 pixels, to show the player panel, or shrinks it by the
// same amount. List1's fixed height also switches between 220 and 40 pixels.
void MainWindow::Command9_Click()
{
    if (!m_play->isChecked()) {
        m_play->setChecked(true);
        setOuterSizeTwips(outerWidthTwips_, outerHeightTwips_ + PlayerPanelTwips);
        List1->setFixedHeight(220);
        Command9->setText(QStringLiteral("詳細↑"));
    } else {
        m_play->setChecked(false);
        setOuterSizeTwips(outerWidthTwips_, outerHeightTwips_ - PlayerPanelTwips);
        List1->setFixedHeight(40);
        Command9->setText(QStringLiteral("詳細↓"));
    }
    focusSink();
}

// Forwards to the button's handler, which flips the check mark itself.
void MainWindow::m_play_Click()
{
    Command9_Click();
}

void MainWindow::Command3_Click()
{
    if (m_list->isChecked()) {
        m_list->setChecked(false);
        // Closing the list panel narrows the window by 2600 twips, about 173 pixels.
        setOuterSizeTwips(outerWidthTwips_ - ListPanelTwips, outerHeightTwips_);
        Command3->setText(QStringLiteral(">"));
    } else {
        m_list->setChecked(true);
        setOuterSizeTwips(outerWidthTwips_ + ListPanelTwips, outerHeightTwips_);
        Command3->setText(QStringLiteral("<"));
    }
    focusSink();
}

void MainWindow::m_list_Click()
{
    Command3_Click();
}

void MainWindow::m_tb_Click()
{
    // The style changes before the height, in both directions, so the new
    // outer height is measured against the new frame.
    if (m_tb->isChecked()) {
        m_tb->setChecked(false);
        ToggleCaptionStyle(platform_.windowManager, this);
        setOuterSizeTwips(outerWidthTwips_, outerHeightTwips_ - TitleBarTwips);
    } else {
        m_tb->setChecked(true);
        ToggleCaptionStyle(platform_.windowManager, this);
        setOuterSizeTwips(outerWidthTwips_, outerHeightTwips_ + TitleBarTwips);
        // When the title bar comes back during playback, the current title is shown in it again.
        if (state_.playing == 1)
            setWindowTitle(state_.recordBuffer.title);
    }
}

// SetTopmost is passed 0 to leave the topmost band and 1 to join it, opposite to the mark's old
// state.
void MainWindow::m_temae_Click()
{
    if (m_temae->isChecked()) {
        m_temae->setChecked(false);
        SetTopmost(platform_.windowManager, this, 0);
    } else {
        m_temae->setChecked(true);
        SetTopmost(platform_.windowManager, this, 1);
    }
}

void MainWindow::Command13_Click()
{
    // OR keeps the other state flags, such as maximised, so they hold once the window is restored.
    setWindowState(windowState() | Qt::WindowMinimized);
}

} // namespace songrack

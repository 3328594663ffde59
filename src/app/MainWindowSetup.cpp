// The player chosen from the window: the choice becomes the user's own
// player link, the one file Songrack ever writes, and only on this choice.

#include "app/MainWindow.h"

#include "app/Messages.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserDialogs.h"
#include "playback/PlayerLink.h"
#include "playback/PlayerLocation.h"

#include <QAction>
#include <QFileInfo>

namespace songrack {
namespace {

// Descriptions and patterns alternate; only the descriptions are translated.
QString playerDialogFilter()
{
    return MainWindow::tr("*.exe(Windows programs)") + QStringLiteral("|*.exe|") + MainWindow::tr("*(All files)")
           + QStringLiteral("|*");
}

} // namespace

void MainWindow::choosePlayerChosen()
{
    const QString chosen = platform_.dialogs.openFileName(this, playerDialogFilter());
    // An empty name from the dialog ends the choice with nothing written.
    if (chosen.isEmpty())
        return;
    // Refused now rather than at the next play, in the words a play would use.
    const QString unfit = platform_.launcher.unfitReason(chosen);
    if (!unfit.isEmpty()) {
        reportError(cannotStartPlayer(chosen, unfit));
        return;
    }
    // Looked up from the folder the program started in; an empty userConfigPath means there is no
    // home folder to hold the link.
    const PlayerLocation location = locatePlayer(programDirectoryAtStart_);
    if (location.userConfigPath.isEmpty()) {
        reportError(tr("Cannot keep %1 as the player: there is no home folder to keep the link in "
                       "(HOME is not set)")
                        .arg(chosen));
        return;
    }
    // linkPlayer gives an empty text on success, otherwise the reason it failed, which ends the
    // message.
    const QString failure = linkPlayer(chosen, location.userConfigPath);
    if (!failure.isEmpty()) {
        reportError(tr("Cannot link %1 to the player %2: %3")
                        .arg(location.userConfigDisplay, chosen, failure));
        return;
    }
    // The tips are refreshed only after a successful link, so they name the player that will now
    // be used.
    describePlayerInUse();
    // The link is kept even then, but SONGRACK_PLAYER still decides which player runs, so the
    // person is told which program that is.
    if (location.source == PlayerSource::Environment)
        reportError(tr("%1 is linked as your player, but SONGRACK_PLAYER names %2, which is used "
                       "while it is set.")
                        .arg(chosen, location.program));
}

void MainWindow::describePlayerInUse()
{
    // Looked up afresh on each call, so the description follows a link just written or a variable
    // set since start-up.
    const PlayerLocation location = locatePlayer(programDirectoryAtStart_);
    QString inUse;
    switch (location.source) {
    case PlayerSource::Environment:
        inUse = tr("%1, named by SONGRACK_PLAYER, which wins over the player chosen here while it is set")
                    .arg(location.program);
        break;
    case PlayerSource::UserConfig: {
        // symLinkTarget is empty when the user's player file is not a link; then only its
        // displayed place is shown, otherwise "target (linked as place)".
        const QString target = QFileInfo(location.program).symLinkTarget();
        inUse = target.isEmpty() ? location.userConfigDisplay
                                 : tr("%1 (linked as %2)").arg(target, location.userConfigDisplay);
        break;
    }
    case PlayerSource::ProgramFolder:
        inUse = tr("%1, the one beside Songrack").arg(location.program);
        break;
    }
    // One text serves as both the tooltip and the status-bar tip of the menu item.
    const QString tip = tr("Chooses the player program that plays the songs. In use: %1").arg(inUse);
    ui_.choosePlayerItem->setToolTip(tip);
    ui_.choosePlayerItem->setStatusTip(tip);
}

} // namespace songrack

/*
 * Opens the colour dialog from the main window's colour button and creates it on the first click.
 */
#include "app/MainWindow.h"
#include "ui/ColourDialog.h"

namespace songrack {

void MainWindow::Command14_Click()
{
    if (!Form2) {
        // QPointer lets the callback do nothing once the main window is gone.
        QPointer<MainWindow> self(this);
        Form2 = new ColourDialog([self](const QColor& colour) {
            if (self)
                self->setBackColour(colour);
        });
    }
    Form2->hide();
    Form2->show();
    Form2->raise();
}

} // namespace songrack

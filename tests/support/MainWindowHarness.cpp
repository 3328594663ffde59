/*
 * Drives the real MainWindow against the fakes held by the harness. start() builds a fresh window
 * from the shared Platform, records every endRequested status in endRequests, and returns
 * start-up's result. Other helpers read the launcher's recorded starts and the rows of the song
 * and index lists as plain strings for comparison.
 */
#include "support/MainWindowHarness.h"

#include "platform/Translations.h"

#include <QListWidget>

namespace songrack {

// The window is checked in its own language, whatever the locale of the run;
// a test of another language installs that catalogue after this.
MainWindowHarness::MainWindowHarness()
{
    installCatalogue(Language::Japanese);
}

MainWindowHarness::~MainWindowHarness() = default;

std::optional<int> MainWindowHarness::start(const QStringList& arguments)
{
    // Assigning here destroys any window from an earlier start() before the new one takes its
    // place.
    window = std::make_unique<MainWindow>(platform, arguments, ProgramDirectory);
    QObject::connect(window.get(), &MainWindow::endRequested, [this](int status) { endRequests.append(status); });
    return window->start();
}

std::optional<int> MainWindowHarness::startWith(const ListFixture& list, const QString& fileName)
{
    // The written file's path becomes the only argument, as if the list were opened from the
    // command line.
    return start({ list.writeTo(pathOf(fileName)) });
}

QStringList MainWindowHarness::startLines() const
{
    QStringList lines;
    for (const RecordingLauncher::Start& s : launcher.starts)
        lines.append(QString::number(s.showMode) + u' ' + QStringList { s.program, s.arguments.join(u' ') }.join(u' '));
    return lines;
}

QStringList MainWindowHarness::takeStartLines()
{
    const QStringList lines = startLines();
    // Clearing the recorded starts means the next call reports only starts made after this one.
    launcher.starts.clear();
    return lines;
}

static QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

QStringList MainWindowHarness::displayRows() const
{
    return rowsOf(window->ui().songList);
}

QStringList MainWindowHarness::indexRows() const
{
    const QAbstractItemModel* model = window->ui().indexList->model();
    QStringList rows;
    // Only column 0 is read, as its display text.
    for (int i = 0; i < model->rowCount(); ++i)
        rows.append(model->index(i, 0).data().toString());
    return rows;
}

} // namespace songrack

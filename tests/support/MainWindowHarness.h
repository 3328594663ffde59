#pragma once

#include "app/MainWindow.h"
#include "ui/ButtonColour.h"
#include "support/FakeClock.h"
#include "support/FakeDialogs.h"
#include "support/QtPrinters.h"
#include "support/FakeMixer.h"
#include "support/FakePointer.h"
#include "support/FakeWindowEvents.h"
#include "support/FakeWindowLister.h"
#include "support/FakeWindowManager.h"
#include "support/ListFixture.h"
#include "support/RecordingLauncher.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtWidgets>
#include <memory>
#include <optional>

namespace songrack {

// The real main window, offscreen, with fakes at every platform seam.
class MainWindowHarness {
public:
    static inline const QString ProgramDirectory = QStringLiteral("/opt/songrack");

    MainWindowHarness();
    ~MainWindowHarness();

    // Creates the window with these arguments and runs start-up; returns the
    // exit status when start-up ended the program.
    std::optional<int> start(const QStringList& arguments);
    // Writes the list into the harness's folder and starts on it.
    std::optional<int> startWith(const ListFixture& list, const QString& fileName = QStringLiteral("list.spq"));
    QString pathOf(const QString& fileName) const { return dir.filePath(fileName); }

    MainWindow& w() { return *window; }
    // Makes a window the active one, as a click on it would, so focus moves can be seen.
    static void activate(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }
    const MainState& state() const { return window->state(); }
    const PlaybackEngine& engine() const { return window->engine(); }

    // Every start the launcher saw, as "mode program args..." lines.
    QStringList startLines() const;
    QStringList takeStartLines();
    QStringList displayRows() const;
    QStringList indexRows() const;

    RecordingLauncher launcher;
    FakeWindowLister windows;
    FakeMixer mixer;
    FakePointer pointer;
    FakeWindowManager windowManager;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeWindowEvents windowEvents;
    Platform platform { launcher, windows, mixer, pointer, windowManager, dialogs, clock, windowEvents };
    std::unique_ptr<MainWindow> window;
    QList<int> endRequests;
    QTemporaryDir dir;
};

} // namespace songrack

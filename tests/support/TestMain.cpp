#include "support/RuntimeFolder.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

// One QApplication for every test of a test program. Unit and widget tests run
// offscreen; end-to-end tests start their own processes on the real display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; the desktop session gives one.
        const QString runtime = songrack::makeRuntimeFolder(QDir::tempPath(), QStringLiteral("songrack-tests-%1").arg(::getuid()));
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

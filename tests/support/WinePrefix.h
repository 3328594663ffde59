#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace songrack {

// A Wine prefix of its own for a test run: made in a temporary folder that
// did not exist before, named in this process's WINEPREFIX (so every Wine
// program the tests start uses it, the launcher's included), and removed at
// the end, once `wineserver -w` says every Wine program of it has ended.
//
// Wine's first-run installers of Mono and Gecko are turned off
// (WINEDLLOVERRIDES), since nobody is there to answer them.
class WinePrefix {
public:
    // Empty when there is a desktop, Wine is installed and the Windows
    // stand-in player was built; otherwise why the Wine tests cannot run.
    static QString unavailableReason();

    // Makes the prefix (wineboot) and waits for Wine to settle. error() says
    // what failed, if anything.
    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    QString path() const { return path_; }
    QString error() const { return error_; }
    // Milliseconds the prefix took to make, up to the end of its wineserver.
    qint64 creationMs() const { return creationMs_; }

    // Waits until every Wine program of the prefix has ended and its
    // wineserver is gone; false after timeoutMs.
    bool waitUntilIdle(int timeoutMs = 60000) const;

    // Removes the prefix folder and what its wineserver left in the
    // temporary folder (Debian's Wine keeps each server's socket folder,
    // "server-<device>-<inode>", in a /tmp/wine-XXXXXX folder of its own and
    // never removes it). Call once the wineserver has ended.
    static void removePrefixFolder(const QString& prefix);

    // The built Windows stand-in player.
    static QString windowsPlayer();

    // The prefix of this test run, made at the first call and shared by every
    // case after it; WinePrefixRelease removes it at the end of the run.
    static WinePrefix& shared();
    static void releaseShared();

private:
    QTemporaryDir parent_;
    QString path_;
    QString error_;
    qint64 creationMs_ = 0;
    QByteArray oldPrefix_;
    bool hadPrefix_ = false;
};

// Removes the shared prefix when all tests have run. Register it from each
// test file that uses the prefix (removing twice is harmless):
//   const auto* release = ::testing::AddGlobalTestEnvironment(new WinePrefixRelease);
class WinePrefixRelease : public ::testing::Environment {
public:
    void TearDown() override { WinePrefix::releaseShared(); }
};

} // namespace songrack

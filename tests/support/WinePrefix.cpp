/*
 * Makes a Wine prefix in a fresh QTemporaryDir and points this process's WINEPREFIX at it. The
 * constructor boots the prefix with wineboot and waits for its wineserver to exit. The destructor
 * waits again, removes the server's leftover socket folder and the prefix, and puts WINEPREFIX
 * back. shared() creates one instance in a function-local static on first use and keeps it until
 * releaseShared().
 */
#include "support/WinePrefix.h"

#include "support/Desktop.h"

#include "platform/WineSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace songrack {

// The path is compiled in from SONGRACK_WINDOWS_PLAYER; it is empty when the build did not define
// it.
QString WinePrefix::windowsPlayer()
{
#ifdef SONGRACK_WINDOWS_PLAYER
    return QStringLiteral(SONGRACK_WINDOWS_PLAYER);
#else
    return QString();
#endif
}

// The checks run in order and the first failing one gives the reason, so a missing display hides
// every later problem.
QString WinePrefix::unavailableReason()
{
    if (!desktopAvailable())
        return QStringLiteral("no X display (DISPLAY unset): run through scripts/test.sh");
    if (findProgramInPath(QStringLiteral("wine")).isEmpty() || findProgramInPath(QStringLiteral("wineserver")).isEmpty())
        return QStringLiteral("Wine is not installed (apt install wine wine64)");
    const QString player = windowsPlayer();
    if (player.isEmpty())
        return QStringLiteral("the MinGW-w64 cross compiler was not found when the build was configured "
                              "(apt install gcc-mingw-w64-x86-64, then configure again)");
    if (!QFileInfo::exists(player))
        return QStringLiteral("the Windows stand-in player %1 has not been built").arg(player);
    return {};
}

WinePrefix::WinePrefix()
{
    // The old WINEPREFIX is saved before anything else so the destructor can restore it even when
    // construction stops early.
    hadPrefix_ = qEnvironmentVariableIsSet("WINEPREFIX");
    oldPrefix_ = qgetenv("WINEPREFIX");
    if (!parent_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    // path_ is set before wineboot runs, so even a failed boot leaves the destructor to wait for
    // and remove the prefix.
    path_ = parent_.filePath(QStringLiteral("prefix"));
    qputenv("WINEPREFIX", QFile::encodeName(path_));
    qputenv("WINEDLLOVERRIDES", "mscoree,mshtml=");
    // A WINEDEBUG the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("WINEDEBUG"))
        qputenv("WINEDEBUG", "-all");

    QElapsedTimer timer;
    timer.start();
    QProcess boot;
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.setStandardOutputFile(parent_.filePath(QStringLiteral("wineboot.log")));
    boot.start(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    // Fails on a 3-minute timeout, a crash or a nonzero exit; the exit code goes into error_.
    if (!boot.waitForFinished(180000) || boot.exitStatus() != QProcess::NormalExit || boot.exitCode() != 0) {
        error_ = QStringLiteral("wineboot -i failed in %1 (exit %2)").arg(path_).arg(boot.exitCode());
        return;
    }
    // wineserver -w returns only once the prefix's server has exited.
    if (!waitUntilIdle(120000)) {
        error_ = QStringLiteral("Wine did not settle after making %1").arg(path_);
        return;
    }
    // creationMs_ stays 0 whenever any step failed.
    creationMs_ = timer.elapsed();
}

bool WinePrefix::waitUntilIdle(int timeoutMs) const
{
    QProcess wait;
    wait.setStandardOutputFile(QProcess::nullDevice());
    wait.setStandardErrorFile(QProcess::nullDevice());
    wait.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    if (wait.waitForFinished(timeoutMs))
        return true;
    // On timeout only the waiting "wineserver -w" client is killed, not the server itself.
    wait.kill();
    wait.waitForFinished(1000);
    return false;
}

void WinePrefix::removePrefixFolder(const QString& prefix)
{
    struct stat st {};
    // The server folder is named after the prefix's device and inode in hex, so the prefix must be
    // stat'ed before it is removed.
    if (::stat(QFile::encodeName(prefix).constData(), &st) == 0) {
        const QString server = QStringLiteral("server-%1-%2")
                                   .arg(static_cast<qulonglong>(st.st_dev), 0, 16)
                                   .arg(static_cast<qulonglong>(st.st_ino), 0, 16);
        const QString temp = qEnvironmentVariable("TMPDIR");
        // Searches /tmp and TMPDIR and skips an empty TMPDIR; if both name the same folder, it is
        // searched twice with no harm.
        for (const QString& base : QStringList{QStringLiteral("/tmp"), temp}) {
            if (base.isEmpty())
                continue;
            const QStringList holders =
                QDir(base).entryList({QStringLiteral("wine-*"), QStringLiteral(".wine-%1").arg(::getuid())},
                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& holder : holders) {
                QDir folder(QDir(base).filePath(holder));
                if (!folder.exists(server))
                    continue;
                QDir(folder.filePath(server)).removeRecursively();
                // Only a wine-* holder left empty is removed; a .wine-<uid> holder is kept.
                if (holder.startsWith(QStringLiteral("wine-")) && folder.isEmpty())
                    QDir(base).rmdir(holder);
            }
        }
    }
    QDir(prefix).removeRecursively();
}

namespace {
std::unique_ptr<WinePrefix>& sharedPrefix()
{
    static std::unique_ptr<WinePrefix> prefix;
    return prefix;
}
} // namespace

WinePrefix& WinePrefix::shared()
{
    // The first call constructs the prefix. A failed construction is kept as well, so callers must
    // check error().
    if (!sharedPrefix())
        sharedPrefix() = std::make_unique<WinePrefix>();
    return *sharedPrefix();
}

// Resetting runs the destructor; a second call finds nothing and does nothing.
void WinePrefix::releaseShared() { sharedPrefix().reset(); }

WinePrefix::~WinePrefix()
{
    if (!path_.isEmpty()) {
        // The result of the wait (default 60 s) is ignored; removal goes ahead either way.
        waitUntilIdle();
        removePrefixFolder(path_);
    }
    if (hadPrefix_)
        qputenv("WINEPREFIX", oldPrefix_);
    else
        qunsetenv("WINEPREFIX");
}

} // namespace songrack

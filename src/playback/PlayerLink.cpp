#include "playback/PlayerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace songrack {

QString linkPlayer(const QString& player, const QString& linkPath)
{
    const QFileInfo link(linkPath);
    const QString folder = link.absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("songrack::PlayerLink", "the folder %1 cannot be made").arg(folder);

    const QByteArray final = QFile::encodeName(link.absoluteFilePath());
    // A file of the user's own in the link's place may be the only copy of
    // their player: it is never replaced, only a link is.
    struct stat existing {};
    if (::lstat(final.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return QCoreApplication::translate("songrack::PlayerLink",
                                           "%1 is a file of its own, not a link; move it away first")
            .arg(link.absoluteFilePath());

    // Chosen again in a file dialog that shows the link itself (under any
    // spelling of its folder): a link to itself would lose the player, so it
    // points at what it leads to.
    const auto entryOf = [](const QFileInfo& f) { return QDir(f.absolutePath()).canonicalPath() + u'/' + f.fileName(); };
    QString targetPath = QFileInfo(player).absoluteFilePath();
    if (entryOf(QFileInfo(player)) == entryOf(link))
        targetPath = QFileInfo(player).canonicalFilePath();
    if (targetPath.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const QByteArray target = QFile::encodeName(targetPath);
    // A name no one else uses: a hidden one beside the link, so the rename
    // stays within one file system.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray temporary = QFile::encodeName(
            folder + QStringLiteral("/.") + link.fileName() + u'.'
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (::symlink(target.constData(), temporary.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (::rename(temporary.constData(), final.constData()) != 0) {
            const int err = errno;
            ::unlink(temporary.constData());
            return QString::fromLocal8Bit(std::strerror(err));
        }
        return {};
    }
    return QString::fromLocal8Bit(std::strerror(EEXIST));
}

} // namespace songrack

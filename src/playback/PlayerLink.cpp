#include "playback/PlayerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace songrack {

QString linkPlayer(const QString& player, const QString& linkPath)
{
    const QFileInfo link(linkPath);
    const QString folder = link.absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("songrack::PlayerLink", "the folder %1 cannot be made").arg(folder);

    // Chosen again in a file dialog that shows the link itself: a link to
    // itself would lose the player, so it points at what it leads to.
    QString targetPath = QFileInfo(player).absoluteFilePath();
    if (targetPath == link.absoluteFilePath())
        targetPath = QFileInfo(player).canonicalFilePath();
    if (targetPath.isEmpty())
        return QString::fromLocal8Bit(std::strerror(ENOENT));
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray final = QFile::encodeName(link.absoluteFilePath());
    // A name no one else uses: a hidden one beside the link, so the rename
    // stays within one file system.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray temporary = QFile::encodeName(
            QStringLiteral("%1/.%2.%3").arg(folder, link.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                        QLatin1Char('0')));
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

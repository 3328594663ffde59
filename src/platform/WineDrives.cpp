/*
 * Turns Windows drive-letter chart paths into Unix paths by reading the entry Wine keeps for each
 * drive in the prefix's dosdevices folder. unixPathOfDrivePath checks the form, asks driveFolder
 * for the drive's folder, then appends the rest of the path. When the drive has no entry, it gives
 * a translated message that names the link to create.
 */
#include "platform/WineDrives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace songrack {

QString winePrefixFolder(const QString& winePrefix, const QString& home)
{
    if (!winePrefix.isEmpty())
        return QDir::cleanPath(QDir(winePrefix).absolutePath());
    return QDir::cleanPath(home + QStringLiteral("/.wine"));
}

QString winePrefixFolder()
{
    return winePrefixFolder(qEnvironmentVariable("WINEPREFIX"), QDir::homePath());
}

bool isDrivePath(const QString& path)
{
    // The letter must be ASCII, because isLetter alone also accepts other alphabets; "C:" is too
    // short and "C:x" lacks the separator.
    return path.size() >= 3 && path[0].unicode() < 128 && path[0].isLetter() && path[1] == u':'
        && (path[2] == u'\\' || path[2] == u'/');
}

QString driveFolder(const QString& prefix, QChar letter)
{
    const QString devices = prefix + QStringLiteral("/dosdevices");
    const QString link = devices + u'/' + letter.toLower() + u':';
    char target[PATH_MAX];
    // readlink does not add a terminating null, so only the n bytes it reports are used.
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    if (n < 0)
        return errno == EINVAL && QFileInfo(link).isDir() ? link : QString();
    const QString to = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
    // Wine makes "c:" as the relative "../drive_c".
    return QDir::cleanPath(QDir(devices).absoluteFilePath(to));
}

DrivePathMapping unixPathOfDrivePath(const QString& path, const QString& prefix)
{
    DrivePathMapping result;
    if (!isDrivePath(path)) {
        result.path = path;
        return result;
    }
    const QChar letter = path[0].toUpper();
    const QString folder = driveFolder(prefix, letter);
    if (folder.isEmpty()) {
        result.outcome = DrivePathMapping::Outcome::Unmapped;
        result.problem = QCoreApplication::translate("songrack::WineDrives", "the chart %1 is on drive %2:, which the Wine prefix %3 does not map. "
                                        "Map %2: to the folder that holds it in winecfg's Drives tab, or make "
                                        "a link to that folder named %3/dosdevices/%4:")
                             .arg(path, letter, prefix, letter.toLower());
        return result;
    }
    const QStringList parts = path.mid(3).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    result.outcome = DrivePathMapping::Outcome::Mapped;
    // A drive mapped to / would otherwise give "//": with d: -> /mnt/data, "D:\BMS\x.bms" gives
    // /mnt/data/BMS/x.bms; with d: -> / it gives /BMS/x.bms.
    result.path = (folder == QStringLiteral("/") ? QString() : folder) + u'/' + parts.join(u'/');
    return result;
}

} // namespace songrack

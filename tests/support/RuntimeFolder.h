#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace songrack {

// A private XDG_RUNTIME_DIR (mode 0700, as Qt and the player's socket want
// it) at parent/name, made if missing; returns its path. A program started
// with it keeps its player session apart from every other test's.
inline QString makeRuntimeFolder(const QString& parent, const QString& name = QStringLiteral("rt"))
{
    const QString path = QDir(parent).filePath(name);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace songrack

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace songrack {

// Small charts written under a folder, for tests that open a folder as a
// song list: a title, a BPM and CRLF line ends, as charts in the wild have.
inline QString writeChart(const QString& root, const QString& relativePath, const QString& title)
{
    const QString path = root + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    file.write("#TITLE " + title.toUtf8() + "\r\n#BPM 150\r\n#PLAYLEVEL 3\r\n");
    return QFileInfo(path).absoluteFilePath();
}

// count charts titled "Chart 0001" ... in root/a/0001.bms ..., in path order.
inline void writeNumberedCharts(const QString& root, int count)
{
    for (int i = 1; i <= count; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        writeChart(root, QStringLiteral("a/%1.bms").arg(number), QStringLiteral("Chart ") + number);
    }
}

} // namespace songrack

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace songrack {

// One line of the stand-in player's event log (CHARTPLAY_LOG):
// "<monotonic ms> <pid> <event> [<detail>]", e.g. "1234.5 4711 end finished".
struct PlayerEvent {
    double ms = 0;
    long pid = 0;
    QString event;  // the first word: "play", "shown", "quit-request", "end" ...
    QString detail; // the rest of the line, empty when there is none
};

inline QList<PlayerEvent> parsePlayerLog(const QString& text)
{
    QList<PlayerEvent> events;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() < 3)
            continue;
        PlayerEvent e;
        e.ms = parts[0].toDouble();
        e.pid = parts[1].toLong();
        e.event = parts[2];
        e.detail = parts.size() > 3 ? line.section(u' ', 3) : QStringLiteral("");
        events << e;
    }
    return events;
}

// A detail as the player had it: the log doubles each backslash and writes a
// line break as backslash-n (or backslash-r), so each event stays one line.
inline QString unescapePlayerDetail(const QString& detail)
{
    QString text;
    text.reserve(detail.size());
    for (qsizetype i = 0; i < detail.size(); ++i) {
        if (detail[i] == u'\\' && i + 1 < detail.size()) {
            const QChar next = detail[++i];
            text += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
        } else {
            text += detail[i];
        }
    }
    return text;
}

} // namespace songrack

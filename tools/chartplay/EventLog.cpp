/*
 * Appends one line per event to the file CHARTPLAY_LOG names, and does nothing when the variable
 * is unset or empty.
 */
#include "EventLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace chartplay {

double EventLog::nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void EventLog::write(const QByteArray& event, const QByteArray& details)
{
    // Read on every write, so no setup is needed and each event follows the environment of that
    // moment.
    const char* path = std::getenv("CHARTPLAY_LOG");
    if (!path || !*path)
        return;

    char head[64];
    std::snprintf(head, sizeof head, "%.3f %ld ", nowMs(), static_cast<long>(::getpid()));
    QByteArray line(head);
    line += event;
    if (!details.isEmpty()) {
        line += ' ';
        // Backslashes are doubled first, so a written "\n" cannot be confused with a backslash
        // followed by n.
        line += QByteArray(details).replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r");
    }
    line += '\n';

    // The file is opened and closed for each event; an event whose open fails is dropped.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // O_APPEND puts the whole line at the end in one step.
    ssize_t n;
    do
        n = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    while (n < 0 && errno == EINTR);
    ::close(fd);
}

} // namespace chartplay

#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <QMap>
#include <functional>

namespace songrack {

// Stands in for the process launcher: records every start and answers with
// a settable failure reason (empty: the start succeeds); the check of a
// program without starting it answers with a reason of its own. A wait for the last
// start to end is over at once, as if every command ended in no time, unless
// holdWaits is set: then the callbacks wait until releaseWaits(). Every
// successful start is a process numbered from 101 on, which runs until
// endProcess() says it has ended.
class RecordingLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        int showMode = 0;
    };

    QString start(const QString& program, const QStringList& arguments, int showMode) override
    {
        starts.append({program, arguments, showMode});
        lastPid = failReason.isEmpty() ? 100 + starts.size() : 0;
        if (onStart)
            onStart(starts.last());
        return failReason;
    }

    qint64 lastStartedProcess() const override { return lastPid; }
    quint64 watchProcessEnd(qint64 pid, std::function<void()> ended) override
    {
        processWatches.insert(++lastWatch, { pid, std::move(ended) });
        return lastWatch;
    }
    void cancelProcessWatch(quint64 watch) override { processWatches.remove(watch); }

    // The process has ended: its watches are told.
    void endProcess(qint64 pid)
    {
        for (const quint64 watch : processWatches.keys()) {
            const auto it = processWatches.constFind(watch);
            if (it == processWatches.cend() || it->first != pid)
                continue;
            const std::function<void()> ended = it->second;
            processWatches.remove(watch);
            ended();
        }
    }
    // The pids whose ends are watched.
    QList<qint64> watchedProcesses() const
    {
        QList<qint64> pids;
        for (const auto& w : processWatches)
            pids.append(w.first);
        return pids;
    }

    QString unfitReason(const QString& program) const override
    {
        checked.append(program);
        return unfitAnswer;
    }

    void afterLastStartEnds(int limitMs, std::function<void()> next) override
    {
        waitLimits.append(limitMs);
        if (holdWaits)
            heldWaits.append(std::move(next));
        else
            next();
    }

    // Calls the held callbacks in the order they came; ones added meanwhile
    // (by a callback that waits again) are called too.
    void releaseWaits()
    {
        while (!heldWaits.isEmpty()) {
            std::function<void()> next = heldWaits.takeFirst();
            next();
        }
    }

    void failWith(const QString& reason) { failReason = reason; }

    QList<Start> starts;
    QString failReason;
    // What unfitReason() answers (empty: any program would start), and what it was asked.
    QString unfitAnswer;
    mutable QStringList checked;
    // Runs after each recorded start, e.g. to make a fake player window appear.
    std::function<void(const Start&)> onStart;
    QList<int> waitLimits;
    qint64 lastPid = 0;
    quint64 lastWatch = 0;
    QMap<quint64, std::pair<qint64, std::function<void()>>> processWatches;
    bool holdWaits = false;
    QList<std::function<void()>> heldWaits;
};

} // namespace songrack

#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <functional>

namespace songrack {

// Stands in for the process launcher: records every start and answers with
// a settable failure reason (empty: the start succeeds); the check of a
// program without starting it answers with a reason of its own. A wait for the last
// start to end is over at once, as if every command ended in no time, unless
// holdWaits is set: then the callbacks wait until releaseWaits().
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
        if (onStart)
            onStart(starts.last());
        return failReason;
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
    bool holdWaits = false;
    QList<std::function<void()>> heldWaits;
};

} // namespace songrack

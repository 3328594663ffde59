#pragma once

#include "platform/ProcessLauncher.h"

#include <QList>
#include <functional>

namespace songrack {

// Stands in for the process launcher: records every start and answers with
// a settable failure reason (empty: the start succeeds).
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

    // Calls next at once, as for a process that ended at once, unless
    // holdAfterStarts is set: then the calls wait in held until a test
    // releases them.
    void afterLastStartEnds(int limitMs, std::function<void()> next) override
    {
        waitLimits.append(limitMs);
        if (holdAfterStarts)
            held.append(std::move(next));
        else
            next();
    }
    void releaseHeld()
    {
        const QList<std::function<void()>> calls = std::exchange(held, {});
        for (const auto& call : calls)
            call();
    }

    void failWith(const QString& reason) { failReason = reason; }

    QList<Start> starts;
    QString failReason;
    bool holdAfterStarts = false;
    QList<std::function<void()>> held;
    QList<int> waitLimits;
    // Runs after each recorded start, e.g. to make a fake player window appear.
    std::function<void(const Start&)> onStart;
};

} // namespace songrack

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

    void failWith(const QString& reason) { failReason = reason; }

    QList<Start> starts;
    QString failReason;
    // Runs after each recorded start, e.g. to make a fake player window appear.
    std::function<void(const Start&)> onStart;
};

} // namespace songrack

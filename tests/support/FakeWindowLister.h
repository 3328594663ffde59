#pragma once

#include "platform/WindowLister.h"

namespace songrack {

// Stands in for the window lister: the windows are the titles it is given,
// numbered from 1 in order. Counts whole scans and single-window asks.
class FakeWindowLister : public WindowLister {
public:
    QList<TitledWindow> topLevelWindows() override
    {
        ++scans;
        QList<TitledWindow> windows;
        for (int i = 0; i < titles.size(); ++i)
            windows.append({ WindowId(i + 1), titles[i] });
        return windows;
    }
    std::optional<QString> titleOf(WindowId id) override
    {
        ++titleAsks;
        if (id < 1 || id > WindowId(titles.size()))
            return std::nullopt;
        return titles[int(id) - 1];
    }

    QStringList titles;
    int scans = 0;
    int titleAsks = 0;
};

} // namespace songrack

#pragma once

#include "platform/WindowLister.h"

namespace songrack {

// Stands in for the window lister: returns the titles it is given and counts
// the scans.
class FakeWindowLister : public WindowLister {
public:
    QStringList topLevelTitles() override
    {
        ++scans;
        return titles;
    }

    QStringList titles;
    int scans = 0;
};

} // namespace songrack

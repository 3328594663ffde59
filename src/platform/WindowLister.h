#pragma once

#include <QStringList>

namespace songrack {

// Lists the titles of every top-level window of every process, visible or
// not. Windows without a title are left out; titles are cut to 255
// characters.
class WindowLister {
public:
    virtual ~WindowLister() = default;
    virtual QStringList topLevelTitles() = 0;
};

} // namespace songrack
